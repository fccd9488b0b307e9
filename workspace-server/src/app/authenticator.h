#pragma once
// Who is asking: the session behind an HTTP request's cookies or a socket's connection_init
// payload. Accounts and sessions plug in here; until a request proves a session it runs
// without a viewer.
// Threading: implementations are called from I/O threads at once and must be thread-safe.

#include <optional>

#include <nlohmann/json.hpp>

#include "graphql/context.h"
#include "http/http_types.h"
#include "util/result.h"

namespace qv::app {

// Whether a viewer's session still grants what it did when the viewer was established.
enum class ViewerStanding {
    live,
    ended,        // expired, signed out or revoked: the client renews its session or signs in
    lost_access,  // the session goes on, but no longer in the team it named
};

class Authenticator {
public:
    virtual ~Authenticator() = default;
    // The viewer of an HTTP request, or nothing for a request without a valid session.
    virtual std::optional<graphql::Viewer> from_request(const http::Request& request) = 0;
    // The viewer of a socket: nothing when the client sent no payload (guests); an error when
    // it presented credentials that do not hold, which refuses the connection.
    virtual Result<std::optional<graphql::Viewer>> from_socket_payload(const nlohmann::json& payload) = 0;
    // Whether the request presented a session credential that does not hold (expired, forged),
    // as against presenting none: the client renews the session for the first and signs in
    // again for the second.
    virtual bool presented_invalid(const http::Request& /*request*/) { return false; }
    // Asked again before each operation of a long-lived connection.
    virtual ViewerStanding standing(const graphql::Viewer& /*viewer*/) { return ViewerStanding::live; }
};

// Knows no sessions: every request runs without a viewer, and presented credentials are refused.
class NoSessions final : public Authenticator {
public:
    std::optional<graphql::Viewer> from_request(const http::Request&) override { return std::nullopt; }
    Result<std::optional<graphql::Viewer>> from_socket_payload(const nlohmann::json& payload) override {
        if (payload.is_null() || payload.empty()) {
            return std::optional<graphql::Viewer>{};
        }
        return Error{"sessions are not available"};
    }
};

}  // namespace qv::app
