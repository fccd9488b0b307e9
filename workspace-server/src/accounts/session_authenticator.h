#pragma once
// Sessions from cookies (HTTP: the HttpOnly "access-token") and from the socket's
// connection_init payload ({"authorization": "Bearer <access token>", "user": …}). A token
// counts only while its session stands in the store (see session_standing.h), so signing out
// ends it everywhere at once rather than when it expires.
// Ownership: borrows the store, which outlives it.
// Threading: immutable; thread-safe (each call uses its own thread's store connection).

#include <string>

#include "app/authenticator.h"
#include "storage/store.h"

namespace qv::accounts {

class SessionAuthenticator final : public app::Authenticator {
public:
    SessionAuthenticator(std::string session_key, storage::Store* store) : key_(std::move(session_key)), store_(store) {}

    std::optional<graphql::Viewer> from_request(const http::Request& request) override;
    Result<std::optional<graphql::Viewer>> from_socket_payload(const nlohmann::json& payload) override;
    bool presented_invalid(const http::Request& request) override;
    app::ViewerStanding standing(const graphql::Viewer& viewer) override;

private:
    // The viewer of a token that is signed, unexpired and whose session is live.
    std::optional<graphql::Viewer> viewer_of(std::string_view token);

    std::string key_;
    storage::Store* store_;
};

}  // namespace qv::accounts
