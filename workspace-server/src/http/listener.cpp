/*
 * Binds a listening socket and turns accepted connections into running Session objects. After
 * start(), accept_next() and on_accept() call each other on the acceptor's strand, so one accept
 * is pending at a time, until stop() sets the flag that on_accept() checks first. Sessions are
 * kept only as weak pointers: the list lets stop() reach them without prolonging their lives.
 */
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
    // The strand serializes the accept loop, the retry timer and the close in stop(), even when
    // several threads run the context.
    tcp::acceptor acceptor{asio::make_strand(ioc)};
    if (acceptor.open(endpoint.protocol(), ec); ec) {
        return Error{"cannot open socket: " + ec.message()};
    }
    // Must precede bind(), which is where the option takes effect.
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

// The timer takes its executor from the member acceptor_, since the parameter has been moved from
// by then; this relies on acceptor_ being declared before retry_timer_.
Listener::Listener(asio::io_context& ioc, tcp::acceptor acceptor, std::shared_ptr<Handler> handler,
                   Limits limits)
    : ioc_(ioc),
      acceptor_(std::move(acceptor)),
      retry_timer_(acceptor_.get_executor()),
      handler_(std::move(handler)),
      limits_(limits),
      slots_(std::make_shared<AddressSlots>(limits.max_connections_per_address)) {
    port_ = acceptor_.local_endpoint().port();
}

// shared_from_this() needs an owning shared_ptr, so this cannot be called from the constructor.
void Listener::start() { asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] { self->accept_next(); }); }

void Listener::accept_next() {
    acceptor_.async_accept(asio::make_strand(ioc_), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        self->on_accept(ec, std::move(socket));
    });
}

namespace {

// The process or the system is out of descriptors or buffers: the pending connection stays
// queued, so accepting again at once fails again at once.
bool out_of_resources(const beast::error_code& ec) {
    return ec == asio::error::no_descriptors || ec == beast::errc::too_many_files_open_in_system ||
           ec == asio::error::no_buffer_space || ec == asio::error::no_memory;
}

}  // namespace

void Listener::on_accept(beast::error_code ec, tcp::socket socket) {
    // Closing the acceptor completes the pending accept with an error; testing the flag before ec
    // keeps shutdown from counting as an accept failure.
    if (stopping_.load()) {
        return;
    }
    if (ec) {
        ++accept_failures_;
        log::warn("http.accept_failed", {{"error", ec.message()}});
        if (out_of_resources(ec)) {
            retry_timer_.expires_after(limits_.accept_retry_delay);
            retry_timer_.async_wait([self = shared_from_this()](beast::error_code timer_ec) {
                // Cancelling cannot recall a wait that has already expired, so the flag is checked
                // as well as the error.
                if (!timer_ec && !self->stopping_.load()) self->accept_next();
            });
            return;
        }
        accept_next();
        return;
    }
    beast::error_code peer_ec;
    // Fails if the peer has already disconnected; the error code overload keeps that from throwing
    // out of the accept loop.
    auto remote = socket.remote_endpoint(peer_ec);
    Peer peer;
    peer.address = peer_ec ? std::string() : remote.address().to_string();
    peer.slot = slots_->acquire(peer.address);
    if (!peer.slot) {
        ++refused_over_cap_;
        log::warn("http.connection_cap", {{"address", peer.address}});
        beast::error_code ignored;
        socket.close(ignored);
    } else {
        // Moving peer hands its address slot to the session.
        auto session = std::make_shared<Session>(std::move(socket), handler_, limits_, shared_from_this(), std::move(peer));
        track(session);
        session->start();
    }
    accept_next();
}

void Listener::track(const std::shared_ptr<Session>& session) {
    std::lock_guard lock(sessions_mutex_);
    // Drop entries of ended sessions now and then, so the list does not grow without bound.
    if (sessions_.size() >= 64 && sessions_.size() % 64 == 0) {
        // With 64 entries of which 40 have expired, 24 remain and the new session becomes the
        // 25th.
        std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
    }
    sessions_.push_back(session);
}

std::size_t Listener::open_sessions() {
    std::lock_guard lock(sessions_mutex_);
    std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
    // A session that gives its stream to the handler on an upgrade expires here, so the handler's
    // own count is added.
    return sessions_.size() + handler_->open_connections();
}

void Listener::stop() {
    if (stopping_.exchange(true)) {
        return;
    }
    asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        self->acceptor_.close(ignored);
        self->retry_timer_.cancel();
    });
    handler_->stop();
    std::vector<std::weak_ptr<Session>> sessions;
    {
        std::lock_guard lock(sessions_mutex_);
        // Copied so that shutdown() runs without the mutex held.
        sessions = sessions_;
    }
    for (auto& weak : sessions) {
        if (auto session = weak.lock()) {
            session->shutdown();
        }
    }
}

}  // namespace qv::http
