#pragma once
// Accepts TCP connections on one address and serves HTTP/1.1 on each with a Handler.
//
// Ownership: a Listener is held by shared_ptr; every connection holds its own session alive
// until it ends. Threading: all work runs on the io_context passed in, each connection on its
// own strand, so the context may be run by several threads. stop() may be called from any
// thread: it closes the acceptor and ends idle connections; a request in progress is answered
// first, then its connection closes. When the process runs out of descriptors the listener waits
// `accept_retry_delay` before accepting again instead of retrying at once in a busy loop.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/address_slots.h"
#include "http/http_types.h"
#include "util/result.h"

namespace qv::http {

struct Limits {
    std::size_t max_body_bytes = 8 * 1024 * 1024;
    std::size_t max_header_bytes = 16 * 1024;
    int idle_timeout_seconds = 60;
    // Open connections one remote address may hold on this listener (0: no cap); more are
    // closed as soon as they are accepted.
    std::size_t max_connections_per_address = 256;
    std::chrono::milliseconds accept_retry_delay{200};
};

class Session;

class Listener : public std::enable_shared_from_this<Listener> {
public:
    static Result<std::shared_ptr<Listener>> open(asio::io_context& ioc, const std::string& address,
                                                  std::uint16_t port, std::shared_ptr<Handler> handler,
                                                  Limits limits);

    Listener(asio::io_context& ioc, tcp::acceptor acceptor, std::shared_ptr<Handler> handler, Limits limits);

    // The bound port (useful when 0 was asked for).
    [[nodiscard]] std::uint16_t port() const { return port_; }
    void start();
    void stop();
    [[nodiscard]] bool stopping() const { return stopping_.load(); }

    // Connections still open (thread-safe).
    [[nodiscard]] std::size_t open_sessions();

    // Sessions register so stop() can reach them.
    void track(const std::shared_ptr<Session>& session);

    // Accepts that failed, and connections closed for their address's cap (thread-safe).
    [[nodiscard]] std::uint64_t accept_failures() const { return accept_failures_.load(); }
    [[nodiscard]] std::uint64_t refused_over_cap() const { return refused_over_cap_.load(); }

private:
    void accept_next();
    void on_accept(beast::error_code ec, tcp::socket socket);

    asio::io_context& ioc_;
    tcp::acceptor acceptor_;
    asio::steady_timer retry_timer_;
    std::shared_ptr<Handler> handler_;
    Limits limits_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> accept_failures_{0};
    std::atomic<std::uint64_t> refused_over_cap_{0};
    std::shared_ptr<AddressSlots> slots_;
    std::mutex sessions_mutex_;
    std::vector<std::weak_ptr<Session>> sessions_;
};

}  // namespace qv::http
