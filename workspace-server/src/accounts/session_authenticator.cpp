#include "accounts/session_authenticator.h"

#include "accounts/access_token.h"
#include "accounts/cookies.h"
#include "accounts/names.h"

namespace qv::accounts {
namespace {
std::optional<std::string> access_cookie(const http::Request& request) {
    auto header = request[http::bhttp::field::cookie];
    auto cookies = parse_cookie_header(std::string_view(header.data(), header.size()));
    auto it = cookies.find(kAccessCookie);
    if (it == cookies.end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second;
}
}  // namespace

std::optional<graphql::Viewer> SessionAuthenticator::from_request(const http::Request& request) {
    auto token = access_cookie(request);
    if (!token) return std::nullopt;
    auto checked = check_access_token(key_, *token, unix_now());
    if (checked.check != TokenCheck::valid) return std::nullopt;
    return graphql::Viewer{checked.claims.user_id, checked.claims.team_id};
}

bool SessionAuthenticator::presented_invalid(const http::Request& request) {
    auto token = access_cookie(request);
    return token && check_access_token(key_, *token, unix_now()).check != TokenCheck::valid;
}

Result<std::optional<graphql::Viewer>> SessionAuthenticator::from_socket_payload(const nlohmann::json& payload) {
    if (payload.is_null() || payload.empty()) {
        return std::optional<graphql::Viewer>{};
    }
    auto auth = payload.find("authorization");
    if (auth == payload.end() || !auth->is_string() || !auth->get_ref<const std::string&>().starts_with("Bearer ")) {
        return Error{kNoAccessToken};
    }
    auto checked = check_access_token(key_, std::string_view(auth->get_ref<const std::string&>()).substr(7), unix_now());
    if (checked.check != TokenCheck::valid) {
        return Error{kTokenExpired};
    }
    return std::optional<graphql::Viewer>{graphql::Viewer{checked.claims.user_id, checked.claims.team_id}};
}

}  // namespace qv::accounts
