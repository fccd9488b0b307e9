#include "http/listener.h"

#include "http/session.h"
#include "util/log.h"

namespace qv::http {

Result<std::shared_ptr<Listener>> Listener::open(asio::io_context& ioc, const std::string& address,
                                                 std::uint16_t port, std::shared_ptr<Handler> handler,
                                                 Limits limits) {
    beast::error_code ec;
    auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        return Error{"invalid bind address '" + address + "': " + ec.message()};
    }
    tcp::endpoint endpoint{ip, port};
    tcp::acceptor acceptor{asio::make_strand(ioc)};
    if (acceptor.open(endpoint.protocol(), ec); ec) {
        return Error{"cannot open socket: " + ec.message()};
    }
    if (acceptor.set_option(asio::socket_base::reuse_address(true), ec); ec) {
        return Error{"cannot set socket option: " + ec.message()};
    }
    if (acceptor.bind(endpoint, ec); ec) {
        return Error{"cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message()};
    }
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec); ec) {
        return Error{"cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message()};
    }
    return std::make_shared<Listener>(ioc, std::move(acceptor), std::move(handler), limits);
}

Listener::Listener(asio::io_context& ioc, tcp::acceptor acceptor, std::shared_ptr<Handler> handler,
                   Limits limits)
    : ioc_(ioc), acceptor_(std::move(acceptor)), handler_(std::move(handler)), limits_(limits) {
    port_ = acceptor_.local_endpoint().port();
}

void Listener::start() { asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] { self->accept_next(); }); }

void Listener::accept_next() {
    acceptor_.async_accept(asio::make_strand(ioc_), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        if (self->stopping_.load()) {
            return;
        }
        if (ec) {
            // Running out of descriptors and the like are passing conditions: keep accepting.
            log::warn("http.accept_failed", {{"error", ec.message()}});
        } else {
            auto session = std::make_shared<Session>(std::move(socket), self->handler_, self->limits_, self);
            self->track(session);
            session->start();
        }
        self->accept_next();
    });
}

void Listener::track(const std::shared_ptr<Session>& session) {
    std::lock_guard lock(sessions_mutex_);
    // Drop entries of ended sessions now and then, so the list does not grow without bound.
    if (sessions_.size() >= 64 && sessions_.size() % 64 == 0) {
        std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
    }
    sessions_.push_back(session);
}

std::size_t Listener::open_sessions() {
    std::lock_guard lock(sessions_mutex_);
    std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
    return sessions_.size() + handler_->open_connections();
}

void Listener::stop() {
    if (stopping_.exchange(true)) {
        return;
    }
    asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        self->acceptor_.close(ignored);
    });
    handler_->stop();
    std::vector<std::weak_ptr<Session>> sessions;
    {
        std::lock_guard lock(sessions_mutex_);
        sessions = sessions_;
    }
    for (auto& weak : sessions) {
        if (auto session = weak.lock()) {
            session->shutdown();
        }
    }
}

}  // namespace qv::http
