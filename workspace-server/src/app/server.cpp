#include "app/server.h"

#include <chrono>

#include "app/api_routes.h"
#include "app/graphql_service.h"
#include "app/storage_routes.h"
#include "util/log.h"
#include "web/static_site.h"

namespace qv::app {

ws::SocketLimits socket_limits_from(const Settings& settings) {
    ws::SocketLimits limits;
    limits.operations.signed_in = settings.ws_max_operations;
    limits.operations.guest = settings.ws_max_guest_operations;
    limits.max_messages_per_second = settings.ws_messages_per_second;
    return limits;
}

Server::Server(Settings settings, ApiBackends backends, std::optional<ws::SocketLimits> socket_limits)
    : settings_(std::move(settings)),
      backends_(std::move(backends)),
      socket_limits_(socket_limits.value_or(socket_limits_from(settings_))),
      ioc_(settings_.io_threads) {}

Server::~Server() {
    request_stop();
}

Result<BoundPorts> Server::start() {
    http::Limits limits;
    limits.max_body_bytes = settings_.max_request_body_bytes;
    limits.max_connections_per_address = settings_.max_connections_per_address;
    struct Plan {
        std::uint16_t port;
        std::shared_ptr<http::Handler> handler;
    };
    std::vector<Plan> plans{
        {settings_.web_port, std::make_shared<web::StaticSite>(settings_.web_root)},
        {settings_.api_port, std::make_shared<ApiRoutes>(origin_of(settings_.public_web_url), backends_, socket_limits_)},
        {settings_.storage_port, std::make_shared<StorageRoutes>(settings_)},
    };
    std::vector<std::shared_ptr<http::Listener>> opened;
    for (auto& plan : plans) {
        auto listener = http::Listener::open(ioc_, settings_.bind_address, plan.port, plan.handler, limits);
        if (!listener) {
            return Error{listener.error()};
        }
        opened.push_back(listener.value());
    }
    listeners_ = std::move(opened);
    for (auto& l : listeners_) {
        l->start();
    }
    return BoundPorts{listeners_[0]->port(), listeners_[1]->port(), listeners_[2]->port()};
}

namespace {

// The last line of defence: a completion handler that throws is logged and the thread goes back
// to serving, since one faulty request must not take web, API and storage down together.
void serve(http::asio::io_context& ioc) {
    for (;;) {
        try {
            ioc.run();
            return;
        } catch (const std::exception& e) {
            log::error("server.handler_threw", {{"error", e.what()}});
        } catch (...) {
            log::error("server.handler_threw", {{"error", "unknown"}});
        }
    }
}

}  // namespace

void Server::run() {
    std::vector<std::thread> extra;
    for (int i = 1; i < settings_.io_threads; ++i) {
        extra.emplace_back([this] { serve(ioc_); });
    }
    serve(ioc_);
    for (auto& t : extra) {
        t.join();
    }
    // Operations still on the GraphQL workers post their answers to this context: let them
    // finish while it still exists.
    if (backends_.graphql) {
        backends_.graphql->wait_idle();
    }
}

void Server::stop_on_signals() {
    signals_ = std::make_unique<http::asio::signal_set>(ioc_, SIGINT, SIGTERM);
    signals_->async_wait([this](const boost::system::error_code& ec, int signal) {
        if (!ec) {
            log::info("server.stopping", {{"signal", std::to_string(signal)}});
            request_stop();
        }
    });
}

void Server::request_stop() {
    for (auto& l : listeners_) {
        l->stop();
    }
    // Connections answer what they are working on, then close; whatever is still open after
    // the grace period is cut off so shutdown never hangs on a slow client.
    http::asio::post(ioc_, [this] {
        if (signals_) {
            boost::system::error_code ignored;
            signals_->cancel(ignored);
        }
        if (!stop_deadline_) {
            stop_deadline_ = std::make_unique<http::asio::steady_timer>(ioc_);
            wait_for_connections(std::chrono::steady_clock::now() + std::chrono::seconds(5));
        }
    });
}

void Server::wait_for_connections(std::chrono::steady_clock::time_point deadline) {
    bool idle = true;
    for (auto& l : listeners_) {
        idle = idle && l->open_sessions() == 0;
    }
    if (idle || std::chrono::steady_clock::now() >= deadline) {
        ioc_.stop();
        return;
    }
    stop_deadline_->expires_after(std::chrono::milliseconds(20));
    stop_deadline_->async_wait([this, deadline](const boost::system::error_code& ec) {
        if (!ec) {
            wait_for_connections(deadline);
        }
    });
}

}  // namespace qv::app
