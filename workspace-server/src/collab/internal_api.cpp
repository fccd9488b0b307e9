/*
 * Checks internal HTTP calls and WebSocket upgrades and passes them on. handle tests origin and
 * secret, then method, path and body, finds the function for the call's name in a table and turns
 * its CallAnswer into the response. accept_upgrade applies the same origin and secret test to the
 * feed's path and gives the stream to AccessFeed, which stop and open_connections also go to.
 */
#include "collab/internal_api.h"

#include <sodium.h>

#include <chrono>
#include <functional>
#include <utility>

#include "collab/internal_calls.h"

namespace qv::collab {
namespace bhttp = http::bhttp;

// feed_ is built from the member bus_, as the parameter has been moved from by then. This relies
// on bus_ being declared before feed_.
InternalApi::InternalApi(std::shared_ptr<storage::Store> store, std::shared_ptr<live::Bus> bus, std::string session_key,
                         std::string shared_secret)
    : store_(std::move(store)),
      bus_(std::move(bus)),
      session_key_(std::move(session_key)),
      shared_secret_(std::move(shared_secret)),
      feed_(std::make_unique<AccessFeed>(bus_)) {}

// An empty configured secret refuses everybody; otherwise "Bearer " with nothing after it would
// match. The lengths are compared first because sodium_memcmp reads the same number of bytes from
// both buffers, and it compares them in constant time.
bool InternalApi::caller_holds_secret(const http::Request& request) const {
    auto header = request[bhttp::field::authorization];
    std::string_view presented(header.data(), header.size());
    constexpr std::string_view scheme = "Bearer ";
    if (shared_secret_.empty() || !presented.starts_with(scheme)) {
        return false;
    }
    presented.remove_prefix(scheme.size());
    return presented.size() == shared_secret_.size() &&
           sodium_memcmp(presented.data(), shared_secret_.data(), shared_secret_.size()) == 0;
}

// False means the path is not the feed's and the stream is untouched. True means the stream has
// been taken over, whether it was accepted or refused.
bool InternalApi::accept_upgrade(http::beast::tcp_stream& stream, http::Request& request) {
    std::string_view target{request.target().data(), request.target().size()};
    // Without a '?' find gives npos, and substr then keeps the whole target.
    if (target.substr(0, target.find('?')) != kAccessFeedPath) {
        return false;
    }
    if (!request[bhttp::field::origin].empty() || !caller_holds_secret(request)) {
        // Answered as plain HTTP, like every refused internal call.
        auto refusal = std::make_shared<std::pair<http::beast::tcp_stream, http::Response>>(
            std::move(stream), http::make_error(request, bhttp::status::unauthorized, "not allowed"));
        refusal->second.keep_alive(false);
        // Limits how long a peer that does not read can hold up the refusal.
        refusal->first.expires_after(std::chrono::seconds(10));
        // async_write only refers to the stream and the response, so the handler's shared pointer
        // keeps both alive until the write has ended.
        bhttp::async_write(refusal->first, refusal->second, [refusal](http::beast::error_code, std::size_t) {
            http::beast::error_code ignored;
            refusal->first.socket().shutdown(http::tcp::socket::shutdown_send, ignored);
            refusal->first.socket().close(ignored);
        });
        return true;
    }
    feed_->accept(std::move(stream), std::move(request));
    return true;
}

void InternalApi::stop() { feed_->stop(); }

std::size_t InternalApi::open_connections() { return feed_->open_connections(); }

http::Response InternalApi::handle(http::Request& request) {
    // Browsers have no business here: a request that carries an Origin is refused before the
    // secret is even looked at.
    if (!request[bhttp::field::origin].empty() || !caller_holds_secret(request)) {
        return http::make_error(request, bhttp::status::unauthorized, "not allowed");
    }
    if (request.method() != bhttp::verb::post) {
        return http::make_error(request, bhttp::status::method_not_allowed, "POST only");
    }
    std::string_view target{request.target().data(), request.target().size()};
    std::string_view call = target.substr(0, target.find('?'));
    // Must come before remove_prefix, which is undefined on a view shorter than the prefix.
    if (!call.starts_with(kInternalPrefix)) {
        return http::make_error(request, bhttp::status::not_found, "not found");
    }
    call.remove_prefix(kInternalPrefix.size());
    using Call = CallAnswer (*)(const CallServices&, const nlohmann::json&);
    static constexpr std::pair<std::string_view, Call> kCalls[] = {
        {"authorize", call_authorize}, {"load", call_load},   {"append", call_append},
        {"compact", call_compact},     {"seed", call_seed},   {"derived", call_derived},
        {"compact-part", call_compact_part},
    };
    Call found = nullptr;
    // Names must match in full, so "compact" does not catch "compact-part". A target of
    // "/api/internal/collab/load?x=1" has become "load" by now.
    for (const auto& [name, fn] : kCalls) {
        if (name == call) {
            found = fn;
        }
    }
    if (found == nullptr) {
        return http::make_error(request, bhttp::status::not_found, "not found");
    }
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of
    // throwing.
    auto input = nlohmann::json::parse(request.body(), nullptr, false);
    if (input.is_discarded() || !input.is_object()) {
        return http::make_error(request, bhttp::status::bad_request, "the body must be a JSON object");
    }
    CallAnswer answer = found(CallServices{*store_, *bus_, session_key_}, input);
    return http::make_response(request, static_cast<bhttp::status>(answer.status), "application/json", answer.body.dump());
}

}  // namespace qv::collab
