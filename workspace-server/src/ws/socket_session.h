#pragma once
// One graphql-transport-ws connection over a Beast WebSocket.
//
// Ownership: held by shared_ptr (its own pending operations and the registry's weak_ptr).
// Threading: every member runs on the connection's strand; sinks handed to the backend may be
// called from any thread and hop onto the strand. Outgoing frames wait in a bounded queue: a
// connection whose queue overflows is closed with 1013 rather than silently losing events.

#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "http/http_types.h"
#include "ws/protocol.h"
#include "ws/write_queue.h"

namespace qv::ws {

struct SocketLimits {
    std::size_t max_message_bytes = 1024 * 1024;
    std::size_t max_queued_bytes = 4 * 1024 * 1024;
    std::chrono::milliseconds init_timeout{3000};
};

class SocketSession : public std::enable_shared_from_this<SocketSession>, private Output {
public:
    SocketSession(http::beast::tcp_stream stream, std::shared_ptr<SubscriptionBackend> backend, SocketLimits limits);
    ~SocketSession() override;

    // Completes the WebSocket handshake for `request` and starts serving.
    void run(http::Request request);
    // Thread-safe: closes the connection with "going away" (server shutdown).
    void shutdown();

private:
    class Sink;

    void send(std::string text) override;
    void close(CloseCode code, std::string_view reason) override;
    void read_next();
    void on_overflow();

    http::beast::websocket::stream<http::beast::tcp_stream> ws_;
    std::shared_ptr<SubscriptionBackend> backend_;
    SocketLimits limits_;
    std::unique_ptr<Protocol> protocol_;
    http::beast::flat_buffer buffer_;
    http::asio::steady_timer init_timer_;
    WriteQueue queue_;
};

}  // namespace qv::ws
