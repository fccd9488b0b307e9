/*
 * Turns an access token from a cookie or a socket payload into a viewer, and later tells whether
 * that viewer still stands. Both ways in meet in viewer_of, which checks the token first and then
 * its session in the store. When the store cannot be reached the answer is no viewer or an ended
 * session, so a failure refuses access.
 */
#include "accounts/session_authenticator.h"

#include "accounts/access_token.h"
#include "accounts/cookies.h"
#include "accounts/names.h"
#include "accounts/session_standing.h"

namespace qv::accounts {
namespace {
// A missing cookie and an empty one both count as no token, so presented_invalid is false for
// them.
std::optional<std::string> access_cookie(const http::Request& request) {
    auto header = request[http::bhttp::field::cookie];
    auto cookies = parse_cookie_header(std::string_view(header.data(), header.size()));
    auto it = cookies.find(kAccessCookie);
    if (it == cookies.end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second;
}

// `ended` is also the result for a value outside the cases, so an unexpected standing does not
// keep a connection open.
app::ViewerStanding viewer_standing(Standing standing) {
    switch (standing) {
        case Standing::live: return app::ViewerStanding::live;
        case Standing::lost_access: return app::ViewerStanding::lost_access;
        case Standing::ended: break;
    }
    return app::ViewerStanding::ended;
}
}  // namespace

std::optional<graphql::Viewer> SessionAuthenticator::viewer_of(std::string_view token) {
    // The token is checked before the store is touched, so a forged or expired one costs no query.
    auto checked = check_access_token(key_, token, unix_now());
    if (checked.check != TokenCheck::valid) return std::nullopt;
    graphql::Viewer viewer{checked.claims.user_id, checked.claims.team_id, checked.claims.session_id, checked.claims.expires_at};
    auto db = store_->connection();
    if (!db || session_standing(**db, viewer.session_id, viewer.user_id, viewer.team_id) != Standing::live) return std::nullopt;
    return viewer;
}

std::optional<graphql::Viewer> SessionAuthenticator::from_request(const http::Request& request) {
    auto token = access_cookie(request);
    if (!token) return std::nullopt;
    return viewer_of(*token);
}

// A token that is signed but whose session ended counts as invalid too: the client tries to
// renew, and the refused renewal sends it to the sign-in page.
bool SessionAuthenticator::presented_invalid(const http::Request& request) {
    auto token = access_cookie(request);
    return token && !viewer_of(*token);
}

Result<std::optional<graphql::Viewer>> SessionAuthenticator::from_socket_payload(const nlohmann::json& payload) {
    // No payload is a success without a viewer, that is an anonymous connection; a payload without
    // a proper bearer token is an error.
    if (payload.is_null() || payload.empty()) {
        return std::optional<graphql::Viewer>{};
    }
    auto auth = payload.find("authorization");
    if (auth == payload.end() || !auth->is_string() || !auth->get_ref<const std::string&>().starts_with("Bearer ")) {
        return Error{kNoAccessToken};
    }
    // 7 is the length of "Bearer ", space included: "Bearer abc" leaves "abc". The prefix test
    // above makes the cut valid.
    auto viewer = viewer_of(std::string_view(auth->get_ref<const std::string&>()).substr(7));
    if (!viewer) {
        return Error{kTokenExpired};
    }
    return std::optional<graphql::Viewer>{std::move(viewer)};
}

app::ViewerStanding SessionAuthenticator::standing(const graphql::Viewer& viewer) {
    // The expiry second itself counts as over: a viewer expiring at 1000 has ended when the clock
    // reads 1000.
    if (viewer.expires_at <= unix_now()) return app::ViewerStanding::ended;
    auto db = store_->connection();
    if (!db) return app::ViewerStanding::ended;
    return viewer_standing(session_standing(**db, viewer.session_id, viewer.user_id, viewer.team_id));
}

}  // namespace qv::accounts
