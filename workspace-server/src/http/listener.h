#pragma once
// Accepts TCP connections on one address and serves HTTP/1.1 on each with a Handler.
//
// Ownership: a Listener is held by shared_ptr; every connection holds its own session alive
// until it ends. Threading: all work runs on the io_context passed in, each connection on its
// own strand, so the context may be run by several threads. stop() may be called from any
// thread: it closes the acceptor and ends idle connections; a request in progress is answered
// first, then its connection closes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/http_types.h"
#include "util/result.h"

namespace qv::http {

struct Limits {
    std::size_t max_body_bytes = 8 * 1024 * 1024;
    std::size_t max_header_bytes = 16 * 1024;
    int idle_timeout_seconds = 60;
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

private:
    void accept_next();

    asio::io_context& ioc_;
    tcp::acceptor acceptor_;
    std::shared_ptr<Handler> handler_;
    Limits limits_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex sessions_mutex_;
    std::vector<std::weak_ptr<Session>> sessions_;
};

}  // namespace qv::http
