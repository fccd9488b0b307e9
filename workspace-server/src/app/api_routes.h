#pragma once
// The API listener: GraphQL at "/" (HTTP POST, and graphql-transport-ws on the same path), REST
// under "/api/", "/healthz". CORS answers only the configured web origin, with credentials, so
// the session cookies work across the two ports; sockets from other origins are refused.
// Thread-safe: shared by every connection of the API listener.

#include <memory>
#include <string>
#include <vector>

#include "http/http_types.h"
#include "ws/socket_registry.h"
#include "ws/subscription_backend.h"

namespace qv::app {

class GraphqlService;

// A REST handler answering every path that starts with `prefix` (e.g. "/api/oauth/").
struct RestMount {
    std::string prefix;
    std::shared_ptr<http::Handler> handler;
    // Paths under `prefix` whose POST acts on the caller's session: they take JSON only (which a
    // cross-site page cannot send without a preflight) and only from our web origin, as GraphQL.
    std::vector<std::string> json_posts;
};

// What the API routes hand requests to; either may be null (its endpoint then answers 404).
struct ApiBackends {
    std::shared_ptr<GraphqlService> graphql;           // POST /
    std::shared_ptr<ws::SubscriptionBackend> sockets;  // graphql-transport-ws on /
    std::vector<RestMount> rest;                       // first matching prefix wins
};

class ApiRoutes final : public http::Handler {
public:
    ApiRoutes(std::string web_origin, ApiBackends backends, ws::SocketLimits limits = {});
    http::Response handle(http::Request& request) override;
    // GraphQL POSTs are answered from the GraphQL workers; everything else at once.
    void handle_from(http::Request request, const http::Peer& peer, http::Reply reply) override;
    bool accept_upgrade_from(http::beast::tcp_stream& stream, http::Request& request, const http::Peer& peer) override;
    void stop() override;
    std::size_t open_connections() override;

private:
    [[nodiscard]] bool origin_allowed(const http::Request& request) const;
    void add_cors(std::string_view origin, http::Response& response) const;
    [[nodiscard]] const RestMount* rest_for(std::string_view path) const;

    std::string web_origin_;
    std::shared_ptr<GraphqlService> graphql_;
    std::shared_ptr<ws::SubscriptionBackend> sockets_;
    std::vector<RestMount> rest_;
    ws::SocketLimits socket_limits_;
    ws::SocketRegistry registry_;
};

// "http://localhost:8080/" -> "http://localhost:8080": the form browsers send in Origin.
std::string origin_of(const std::string& url);

}  // namespace qv::app
