/*
 * Answers a question after a fixed series of checks: path and method, session token, body, access
 * to the item, membership of the space, and last whether a model is present. Each failed check
 * returns its own HTTP error at once, so the model sees only questions that passed them all. The
 * model's callbacks append formatted lines to one string, which becomes the response body when the
 * model has finished.
 */
#include "assistant/brain_routes.h"

#include <nlohmann/json.hpp>

#include "accounts/access_token.h"
#include "accounts/cookies.h"
#include "accounts/names.h"
#include "assistant/brain_lines.h"
#include "assistant/brain_request.h"
#include "collab/room_access.h"
#include "util/log.h"

namespace qv::assistant {
namespace bhttp = http::bhttp;

namespace {

// A missing cookie gives an empty string, which handle() treats as not signed in.
std::string access_cookie(const http::Request& request) {
    auto header = request[bhttp::field::cookie];
    auto cookies = accounts::parse_cookie_header(std::string_view(header.data(), header.size()));
    auto it = cookies.find(accounts::kAccessCookie);
    return it == cookies.end() ? std::string() : it->second;
}

bool joined_space_of_team(storage::Database& db, const std::string& space_id, const std::string& team_id,
                          const std::string& user_id) {
    auto q = db.prepare(
        "SELECT 1 FROM projects p JOIN project_members m ON m.project_id = p.id "
        "WHERE p.id = ?1 AND p.team_id = ?2 AND p.deleted_at IS NULL AND m.user_id = ?3 AND m.is_auth = 1");
    // A statement that fails to prepare counts as no membership, so the question is refused.
    return q && q->bind(1, space_id).bind(2, team_id).bind(3, user_id).step();
}

}  // namespace

BrainRoutes::BrainRoutes(std::shared_ptr<storage::Store> store, std::string session_key, std::shared_ptr<const AssistantModel> model)
    : store_(std::move(store)), session_key_(std::move(session_key)), model_(std::move(model)) {}

http::Response BrainRoutes::handle(http::Request& request) {
    std::string_view target{request.target().data(), request.target().size()};
    // The query string is cut off before comparing, so "/api/brain?x=1" matches; without a '?'
    // substr takes the whole target.
    if (target.substr(0, target.find('?')) != kBrainPath) return http::make_error(request, bhttp::status::not_found, "not found");
    if (request.method() != bhttp::verb::post) return http::make_error(request, bhttp::status::method_not_allowed, "POST only");

    const std::string token = access_cookie(request);
    // Turns away callers without a valid token before the body is parsed or a database connection
    // is used.
    if (token.empty() || accounts::check_access_token(session_key_, token, accounts::unix_now()).check != accounts::TokenCheck::valid) {
        return http::make_error(request, bhttp::status::unauthorized, "sign in to ask the assistant");
    }
    // With exceptions switched off, malformed JSON comes back as a discarded value, tested on the
    // next line.
    auto body = nlohmann::json::parse(request.body(), nullptr, false);
    if (body.is_discarded()) return http::make_error(request, bhttp::status::bad_request, "the body must be a JSON object");
    auto question = parse_brain_request(body);
    if (!question) return http::make_error(request, bhttp::status::bad_request, question.error());

    auto db = store_->connection();
    if (!db) {
        log::error("assistant.no_database", {{"error", db.error()}});
        return http::make_error(request, bhttp::status::internal_server_error, "the assistant is not available");
    }
    // "temp" checks only the caller's active membership of their team.
    const std::string room = question->item_id.empty() ? std::string(collab::kTempRoom) : question->item_id;
    // Besides the verdict, the decision supplies the team and user ids that the space check below
    // relies on.
    auto decision = collab::authorize_room(**db, session_key_, token, room, accounts::unix_now());
    switch (decision.access) {
        case collab::Access::granted: break;
        case collab::Access::unauthenticated: return http::make_error(request, bhttp::status::unauthorized, "sign in to ask the assistant");
        case collab::Access::forbidden: return http::make_error(request, bhttp::status::forbidden, "not allowed");
        case collab::Access::not_found: return http::make_error(request, bhttp::status::not_found, "no such item");
    }
    // The team comes from the decision, not from the request body, so naming a space of another
    // team is refused.
    if (!question->space_id.empty() && !joined_space_of_team(**db, question->space_id, decision.team_id, decision.user_id)) {
        return http::make_error(request, bhttp::status::forbidden, "not allowed");
    }
    // Tested after the access checks, so a caller without access gets 403 or 404 even when the
    // assistant is off.
    if (!model_) return http::make_error(request, bhttp::status::service_unavailable, "the assistant is switched off");

    // The callbacks hold `stream` by reference, so a model must not call them after answer()
    // returns. Lines keep the order in which the model calls back.
    std::string stream;
    auto answered = model_->answer(
        *question, [&stream](std::string_view piece) { stream += data_line(piece); },
        [&stream](std::string_view status) { stream += loading_line(status); },
        [&stream] { stream += refusal_line(); });
    // Nothing has been sent yet, so lines already collected are dropped and the client gets a
    // plain 502 instead of half an answer.
    if (!answered) {
        log::warn("assistant.no_answer", {{"error", answered.error()}});
        return http::make_error(request, bhttp::status::bad_gateway, "the assistant could not answer");
    }
    auto response = http::make_response(request, bhttp::status::ok, "text/plain; charset=utf-8", std::move(stream));
    response.set(bhttp::field::cache_control, "no-store");
    return response;
}

}  // namespace qv::assistant
