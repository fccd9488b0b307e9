#pragma once
// Sessions from cookies (HTTP: the HttpOnly "access-token") and from the socket's
// connection_init payload ({"authorization": "Bearer <access token>", "user": …}).
// Threading: immutable; thread-safe.

#include <string>

#include "app/authenticator.h"

namespace qv::accounts {

class SessionAuthenticator final : public app::Authenticator {
public:
    explicit SessionAuthenticator(std::string session_key) : key_(std::move(session_key)) {}

    std::optional<graphql::Viewer> from_request(const http::Request& request) override;
    Result<std::optional<graphql::Viewer>> from_socket_payload(const nlohmann::json& payload) override;
    bool presented_invalid(const http::Request& request) override;

private:
    std::string key_;
};

}  // namespace qv::accounts
