/*
 * Routes each request of the API listener to GraphQL, a REST mount, the health check or a
 * WebSocket session. Plain requests enter through handle_from, which passes GraphQL posts and REST
 * calls to the GraphQL service's workers and answers the rest directly through handle. Upgrades go
 * through accept_upgrade_from, which either takes over the stream or returns false. The configured
 * web origin decides both which browser pages may open sockets and which responses carry CORS
 * headers.
 */
#include "app/api_routes.h"

#include <algorithm>

#include <boost/beast/websocket.hpp>

#include "app/graphql_service.h"
#include "http/media_type.h"

namespace qv::app {
namespace bhttp = http::bhttp;

std::string origin_of(const std::string& url) {
    auto scheme_end = url.find("://");
    if (scheme_end == std::string::npos) {
        return url;
    }
    auto path = url.find('/', scheme_end + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

// `web_origin` is later compared character for character with the Origin header, so it must
// already be in the form origin_of returns; a trailing slash would make every browser origin fail.
ApiRoutes::ApiRoutes(std::string web_origin, ApiBackends backends, ws::SocketLimits limits)
    : web_origin_(std::move(web_origin)),
      graphql_(std::move(backends.graphql)),
      sockets_(std::move(backends.sockets)),
      rest_(std::move(backends.rest)),
      socket_limits_(limits) {}

bool ApiRoutes::origin_allowed(const http::Request& request) const {
    auto origin = request[bhttp::field::origin];
    // Programs other than browsers send no Origin; browsers always do, and only ours may connect.
    return origin.empty() || std::string_view(origin.data(), origin.size()) == web_origin_;
}

namespace {
// The result is a view into the request's own target and must not be used once the request has
// been moved or destroyed. Without a '?' the whole target is returned.
std::string_view path_of(const http::Request& request) {
    std::string_view target{request.target().data(), request.target().size()};
    return target.substr(0, target.find('?'));
}
std::string origin_header(const http::Request& request) {
    auto origin = request[bhttp::field::origin];
    return std::string(origin.data(), origin.size());
}
}  // namespace

bool ApiRoutes::accept_upgrade_from(http::beast::tcp_stream& stream, http::Request& request, const http::Peer& peer) {
    std::string_view target{request.target().data(), request.target().size()};
    auto path = target.substr(0, target.find('?'));
    if (path != "/") {
        // A REST mount that serves sockets takes the upgrades under its prefix; it answers its own refusals.
        const auto* mount = rest_for(path);
        return mount && origin_allowed(request) && mount->handler->accept_upgrade_from(stream, request, peer);
    }
    // Refusal comes before anything is moved, so the stream and request are still intact for the
    // caller.
    if (!sockets_ || !origin_allowed(request)) {
        return false;
    }
    auto session = std::make_shared<ws::SocketSession>(std::move(stream), sockets_, socket_limits_);
    session->hold(peer);
    // Registered before it runs, so stop() and open_connections() already cover the session when
    // its first work starts.
    registry_.add(session);
    session->run(std::move(request));
    return true;
}

void ApiRoutes::stop() {
    registry_.close_all();
    for (const auto& mount : rest_) {
        if (mount.handler) mount.handler->stop();
    }
}

std::size_t ApiRoutes::open_connections() {
    std::size_t open = registry_.open_count();
    for (const auto& mount : rest_) {
        if (mount.handler) open += mount.handler->open_connections();
    }
    return open;
}

// Mounts are tried in list order, not by longest prefix. If "/api/" stood before "/api/oauth/", it
// would take the OAuth paths too, so narrower prefixes must come first.
const RestMount* ApiRoutes::rest_for(std::string_view path) const {
    for (const auto& mount : rest_) {
        if (mount.handler && path.starts_with(mount.prefix)) {
            return &mount;
        }
    }
    return nullptr;
}

void ApiRoutes::add_cors(std::string_view origin, http::Response& response) const {
    // The empty test matters when no web origin is configured: a request without Origin would
    // otherwise equal it and get the headers.
    if (!origin.empty() && origin == web_origin_) {
        // Browsers reject "*" for requests with credentials, so the exact origin is sent. Vary
        // keeps caches from reusing the response for a different origin.
        response.set(bhttp::field::access_control_allow_origin, web_origin_);
        response.set(bhttp::field::access_control_allow_credentials, "true");
        response.set(bhttp::field::vary, "Origin");
    }
}

http::Response ApiRoutes::handle(http::Request& request) {
    std::string_view target{request.target().data(), request.target().size()};
    auto path = target.substr(0, target.find('?'));
    http::Response response;
    // Tested first, so a preflight is answered here for any path and does not reach a REST
    // handler.
    if (request.method() == bhttp::verb::options) {
        response = http::make_response(request, bhttp::status::no_content, "text/plain", "");
        response.set(bhttp::field::access_control_allow_methods, "GET, POST, OPTIONS");
        response.set(bhttp::field::access_control_allow_headers, "content-type, authorization, apollo-require-preflight");
        response.set(bhttp::field::access_control_max_age, "600");
    } else if (http::beast::websocket::is_upgrade(request)) {
        // A refused socket gets 403 when its origin was the reason, otherwise 404.
        response = origin_allowed(request) ? http::make_error(request, bhttp::status::not_found, "no socket endpoint here")
                                           : http::make_error(request, bhttp::status::forbidden, "origin not allowed");
    } else if (path == "/" && request.method() == bhttp::verb::post && graphql_) {
        response = graphql_->handle_http(request);
    } else if (path == "/healthz") {
        response = http::make_response(request, bhttp::status::ok, "application/json", R"({"status":"ok"})");
    } else if (const auto* mount = rest_for(path)) {
        // `json_posts` is matched on the whole path, unlike the mount's prefix: listing "/api/x"
        // does not cover "/api/x/". Other methods and unlisted paths go straight to the handler.
        bool json_post = request.method() == bhttp::verb::post &&
                         std::find(mount->json_posts.begin(), mount->json_posts.end(), path) != mount->json_posts.end();
        if (json_post && !origin_allowed(request)) {
            response = http::make_error(request, bhttp::status::forbidden, "origin not allowed");
        } else if (json_post && !http::is_json_body(request)) {
            response = http::make_error(request, bhttp::status::unsupported_media_type, "this endpoint takes application/json");
        } else {
            response = mount->handler->handle(request);
        }
    } else {
        response = http::make_error(request, bhttp::status::not_found, "not found");
    }
    // Added to error responses too, so that our own page can read the status and message of a
    // failure.
    add_cors(origin_header(request), response);
    return response;
}

void ApiRoutes::handle_from(http::Request request, const http::Peer& peer, http::Reply reply) {
    auto path = path_of(request);
    bool upgrade = http::beast::websocket::is_upgrade(request);
    bool graphql_post = graphql_ && request.method() == bhttp::verb::post && path == "/" && !upgrade;
    // REST handlers may call other services (token endpoints, key documents): they run on the
    // workers too, so a slow one never holds an I/O thread. The rest is answered at once.
    bool rest = graphql_ && !upgrade && request.method() != bhttp::verb::options && rest_for(path) != nullptr;
    if (!graphql_post && !rest) {
        reply(handle(request));
        return;
    }
    // Copied into a string of its own because the request is moved away before the answer arrives.
    std::string origin = origin_header(request);
    // GraphQL answers and the failure response do not pass through handle, so they get their CORS
    // headers here. REST answers already have them; `set` replaces a header, so nothing is
    // doubled.
    auto answer = [this, origin = std::move(origin), reply = std::move(reply)](http::Response response) {
        add_cors(origin, response);
        reply(std::move(response));
    };
    if (graphql_post) {
        graphql_->handle_http_async(std::move(request), peer.address, std::move(answer));
        return;
    }
    // Built while the request is still whole, since the next line moves it.
    auto failure = http::make_error(request, bhttp::status::internal_server_error, "internal server error");
    // handle needs a non-const request, which a plain capture in this non-mutable lambda could not
    // give; the shared pointer does. The lambda also captures `this`, so these routes must outlive
    // the queued work.
    auto shared = std::make_shared<http::Request>(std::move(request));
    graphql_->run_async([this, shared] { return handle(*shared); }, std::move(failure), std::move(answer));
}

}  // namespace qv::app
