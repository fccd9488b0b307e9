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
    OperationCaps operations{};
    // Messages a client may send per second; past it the connection is closed with 1013 so a
    // well-behaved client reconnects after its back-off. 0: no cap.
    std::size_t max_messages_per_second = 100;
};

class SocketSession : public std::enable_shared_from_this<SocketSession>, private Output {
public:
    SocketSession(http::beast::tcp_stream stream, std::shared_ptr<SubscriptionBackend> backend, SocketLimits limits);
    ~SocketSession() override;

    // Completes the WebSocket handshake for `request` and starts serving.
    void run(http::Request request);
    // Keeps `held` (the connection's place under the per-address cap) until the session ends,
    // and tells the backend who is connected. Called before run().
    void hold(http::Peer peer) { peer_ = std::move(peer); }
    // Thread-safe: closes the connection with "going away" (server shutdown).
    void shutdown();

private:
    class Sink;

    void send(std::string text) override;
    void close(CloseCode code, std::string_view reason) override;
    void read_next();
    void on_overflow();
    // Once acknowledged, hears from the backend when the connection's session stops holding.
    void watch_identity();
    // Counts one incoming message; false once the connection has sent too many this second.
    bool within_message_rate();

    http::beast::websocket::stream<http::beast::tcp_stream> ws_;
    std::shared_ptr<SubscriptionBackend> backend_;
    SocketLimits limits_;
    std::unique_ptr<Protocol> protocol_;
    std::unique_ptr<SubscriptionHandle> watch_;
    bool watching_ = false;
    http::beast::flat_buffer buffer_;
    http::asio::steady_timer init_timer_;
    WriteQueue queue_;
    http::Peer peer_;
    std::chrono::steady_clock::time_point rate_window_{};
    std::size_t rate_count_ = 0;
};

}  // namespace qv::ws
