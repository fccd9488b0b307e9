/*
 * Hands out stream tokens and admits the upgrades that present them. handle() turns the session
 * cookie into a token, and accept_upgrade() then relies on that token alone, without looking at
 * the cookie again. An admitted socket moves into a TranscribeSession together with a user slot
 * and a strand of the worker pool. The routes keep just a weak pointer to it, for stop() and for
 * counting, and the mutex guards that list.
 */
#include "speech/transcribe_routes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "accounts/access_token.h"
#include "accounts/cookies.h"
#include "accounts/names.h"
#include "accounts/session_standing.h"
#include "speech/languages.h"
#include "speech/stream_token.h"

namespace qv::speech {
namespace bhttp = http::bhttp;

namespace {

// Without a '?' find() gives npos, and substr() then keeps the whole target.
std::string_view path_of(const http::Request& request) {
    std::string_view target{request.target().data(), request.target().size()};
    return target.substr(0, target.find('?'));
}

// The decoded value of `name` in the request's query string (empty when absent).
std::string query_value(const http::Request& request, std::string_view name) {
    std::string_view target{request.target().data(), request.target().size()};
    auto question = target.find('?');
    if (question == std::string_view::npos) return {};
    auto query = target.substr(question + 1);
    while (!query.empty()) {
        auto amp = query.find('&');
        auto pair = query.substr(0, amp);
        auto eq = pair.find('=');
        // The first pair with this name wins, and names are compared undecoded. A bare "token"
        // gives an empty string, just like "token=".
        if (pair.substr(0, eq) == name) return eq == std::string_view::npos ? std::string() : accounts::uri_decode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

// Returns the signed-in user's id, or an empty string on failure. With a store, a valid token is
// not enough: its session must still be live, and a store that yields no connection counts as not
// signed in.
std::string session_user(const http::Request& request, const std::string& key, storage::Store* store) {
    auto header = request[bhttp::field::cookie];
    auto cookies = accounts::parse_cookie_header(std::string_view(header.data(), header.size()));
    auto it = cookies.find(accounts::kAccessCookie);
    if (it == cookies.end() || it->second.empty()) return {};
    auto checked = accounts::check_access_token(key, it->second, accounts::unix_now());
    if (checked.check != accounts::TokenCheck::valid) return {};
    if (store != nullptr) {
        auto db = store->connection();
        const auto& c = checked.claims;
        if (!db || accounts::session_standing(**db, c.session_id, c.user_id, c.team_id) != accounts::Standing::live) return {};
    }
    return checked.claims.user_id;
}

// Holds a refused connection until its answer is written.
struct Refusal {
    http::beast::tcp_stream stream;
    http::Response response;
};

}  // namespace

// The pool gets one or two threads: hardware_concurrency() may report 0 when it cannot tell, which
// the clamp raises to 1, while 8 cores give 2.
TranscribeRoutes::TranscribeRoutes(std::string session_key, std::shared_ptr<const SpeechRecognizer> recognizer, StreamLimits limits,
                                   storage::Store* store)
    : session_key_(std::move(session_key)),
      store_(store),
      recognizer_(std::move(recognizer)),
      limits_(limits),
      slots_(std::make_shared<StreamSlots>(kStreamsPerUser)),
      workers_(std::make_unique<http::asio::thread_pool>(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 2))) {}

TranscribeRoutes::~TranscribeRoutes() {
    // Recognition in progress completes and drops its results; nothing waits for it afterwards.
    workers_->join();
}

http::Response TranscribeRoutes::handle(http::Request& request) {
    if (path_of(request) != kTokenPath) return http::make_error(request, bhttp::status::not_found, "not found");
    if (request.method() != bhttp::verb::get) return http::make_error(request, bhttp::status::method_not_allowed, "GET only");
    auto user_id = session_user(request, session_key_, store_);
    if (user_id.empty()) return http::make_error(request, bhttp::status::unauthorized, "sign in to dictate");
    // Checked after the session, so a caller who is not signed in gets 401 even when recognition
    // is off.
    if (!recognizer_) return http::make_error(request, bhttp::status::service_unavailable, "speech recognition is switched off");

    // The stream usually follows within a second: have a decoder loaded by then.
    http::asio::post(*workers_, [recognizer = recognizer_] { (void)recognizer->open(); });
    // sessionToken is the value accept_upgrade() later expects in the "token" query parameter.
    nlohmann::json body = {{"accessKeyId", "local"},      {"secretAccessKey", ""},
                           {"sessionToken", issue_stream_token(session_key_, user_id, accounts::unix_now())},
                           {"region", "local"},           {"provider", "local"},
                           {"endpoint", std::string(kStreamPath)}};
    auto response = http::make_response(request, bhttp::status::ok, "application/json", body.dump());
    // The body carries a credential that works for 300 seconds, so no cache may keep it.
    response.set(bhttp::field::cache_control, "no-store");
    return response;
}

// Moves the socket out of the caller's stream, which must not be used for I/O afterwards. The
// write handler's shared Refusal keeps socket and response alive until the write ends, and the 10
// second limit stops a client that does not read from holding them longer.
void TranscribeRoutes::refuse(http::beast::tcp_stream& stream, const http::Request& request, bhttp::status status, std::string_view message) {
    auto refusal = std::make_shared<Refusal>(Refusal{std::move(stream), http::make_error(request, status, message)});
    refusal->response.keep_alive(false);
    refusal->stream.expires_after(std::chrono::seconds(10));
    bhttp::async_write(refusal->stream, refusal->response, [refusal](http::beast::error_code, std::size_t) {
        http::beast::error_code ignored;
        // Errors are ignored here because the peer may already be gone and the socket is closed
        // either way.
        refusal->stream.socket().shutdown(http::tcp::socket::shutdown_send, ignored);
        refusal->stream.socket().close(ignored);
    });
}

// Returns false, with the stream untouched, for another path. True means the connection was taken
// over, whether admitted or refused. The slot is taken after the other checks, so a request
// refused by them never counts against the user's cap.
bool TranscribeRoutes::accept_upgrade(http::beast::tcp_stream& stream, http::Request& request) {
    if (path_of(request) != kStreamPath) return false;
    if (!recognizer_) {
        refuse(stream, request, bhttp::status::service_unavailable, "speech recognition is switched off");
        return true;
    }
    auto checked = check_stream_token(session_key_, query_value(request, "token"), accounts::unix_now());
    if (checked.check != StreamTokenCheck::valid) {
        refuse(stream, request, bhttp::status::unauthorized,
               checked.check == StreamTokenCheck::expired ? "the dictation token has expired" : "a valid dictation token is required");
        return true;
    }
    auto language = query_value(request, "language");
    if (!is_known_language(language)) {
        refuse(stream, request, bhttp::status::bad_request, "unknown language");
        return true;
    }
    // Compared as text: just "16000" passes, while "016000" or a missing parameter gets 400.
    if (query_value(request, "sampleRate") != std::to_string(kSampleRate)) {
        refuse(stream, request, bhttp::status::bad_request, "the sample rate must be 16000");
        return true;
    }
    auto slot = slots_->take(checked.user_id);
    if (!slot) {
        refuse(stream, request, bhttp::status::too_many_requests, "too many dictation streams");
        return true;
    }
    // Each session gets its own strand, so its recognition jobs run in order and never overlap,
    // while two sessions can still use two pool threads at once. The session now owns the slot and
    // frees it when destroyed.
    auto session = std::make_shared<TranscribeSession>(std::move(stream), recognizer_, std::move(slot),
                                                       http::asio::make_strand(workers_->get_executor()), limits_);
    {
        std::lock_guard lock(mutex_);
        // Pruning at each admission keeps ended sessions from piling up in the list.
        std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
        sessions_.push_back(session);
    }
    // A known language without local recognition is still upgraded: the text passed here reaches
    // the client as an error frame after the handshake. An empty string means recognise.
    session->run(std::move(request), recognised_locally(language) ? std::string() : "Language not available offline: " + language);
    return true;
}

// Works on a copy of the list, so the mutex is not held while sessions shut down; lock() skips
// those already gone.
void TranscribeRoutes::stop() {
    std::vector<std::weak_ptr<TranscribeSession>> sessions;
    {
        std::lock_guard lock(mutex_);
        sessions = sessions_;
    }
    for (auto& weak : sessions) {
        if (auto session = weak.lock()) session->shutdown();
    }
}

// A session counts until its last shared pointer goes, so one that is closing but still has a
// pending operation or recognition job is included.
std::size_t TranscribeRoutes::open_connections() {
    std::lock_guard lock(mutex_);
    std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
    return sessions_.size();
}

}  // namespace qv::speech
