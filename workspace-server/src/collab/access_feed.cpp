/*
 * Turns session events from the live bus into JSON frames for each open WebSocket of the feed. The
 * constructor subscribes an Announcer, which builds one frame per event and passes it to the live
 * connections in the Registry it shares with AccessFeed; accept adds connections there. Sending
 * and closing start on the caller's thread and are then posted to the connection's executor, where
 * open_ is read and frames are pushed. The Registry holds connections weakly, so it is their own
 * pending handlers that keep them alive.
 */
#include "collab/access_feed.h"

#include <boost/beast/websocket.hpp>
#include <mutex>
#include <vector>

#include "accounts/session_events.h"
#include "ws/write_queue.h"

namespace qv::collab {
namespace websocket = http::beast::websocket;

namespace {
// Announcements are a few dozen bytes; this many waiting means the service stopped reading.
constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
}  // namespace

// Must be created through make_shared, because run, send and close all call shared_from_this to
// keep the object alive until their handlers have run.
class AccessFeed::Connection : public std::enable_shared_from_this<Connection> {
public:
    explicit Connection(http::beast::tcp_stream stream)
        : ws_(std::move(stream)), queue_(ws_, *this, kMaxQueuedBytes, [this] { on_overflow(); }) {}

    void run(http::Request request) {
        // The tcp_stream's own timer is switched off because the WebSocket timeout option set next
        // takes over; Beast does not want both active.
        http::beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(http::beast::role_type::server));
        ws_.read_message_max(64 * 1024);
        ws_.async_accept(request, [self = shared_from_this()](http::beast::error_code ec) {
            if (ec) return;
            // Everything announced from here on is sent; whatever came before, the service
            // learns by re-checking its connections when it reads this.
            self->open_ = true;
            // open_ is set and "ready" pushed in the same handler, so no access frame can get in
            // front of "ready".
            self->queue_.push(R"({"type":"ready"})");
            self->read_next();
        });
    }

    // Any thread.
    void send(const std::string& frame) {
        // The size is reserved on the calling thread, so frames still waiting in the executor
        // count against the limit too. The posted handler releases the reservation whether or not
        // the frame was pushed.
        if (!queue_.reserve(frame.size())) return;
        http::asio::post(ws_.get_executor(), [self = shared_from_this(), frame] {
            // Before the handshake has completed there is nobody to tell; the service re-checks
            // everything once the feed is open anyway.
            if (self->open_) self->queue_.push(frame);
            self->queue_.release(frame.size());
        });
    }

    // Any thread.
    void close(websocket::close_code code, std::string_view reason) {
        // The reason is copied into a string because the view may not outlive the posted handler.
        http::asio::post(ws_.get_executor(), [self = shared_from_this(), code, reason = std::string(reason)] {
            self->queue_.drop_unsent();
            self->queue_.close(code, reason);
        });
    }

private:
    // Although the content is dropped, a read has to stay pending: Beast handles ping and close
    // frames during reads, and the handler's self reference keeps the connection alive.
    void read_next() {
        ws_.async_read(buffer_, [self = shared_from_this()](http::beast::error_code ec, std::size_t) {
            if (ec) return;  // the service left, or the close handshake ended
            self->buffer_.consume(self->buffer_.size());
            self->read_next();
        });
    }

    // On the publishing thread.
    void on_overflow() { close(websocket::close_code::try_again_later, "feed reader too slow; reconnect"); }

    websocket::stream<http::beast::tcp_stream> ws_;
    http::beast::flat_buffer buffer_;
    ws::WriteQueue queue_;
    bool open_ = false;  // on the strand
};

struct AccessFeed::Registry {
    mutable std::mutex mutex;
    std::vector<std::weak_ptr<Connection>> connections;

    // Returns strong references so that callers send or close without holding the mutex.
    std::vector<std::shared_ptr<Connection>> open() const {
        std::vector<std::shared_ptr<Connection>> out;
        std::lock_guard lock(mutex);
        for (const auto& weak : connections) {
            if (auto connection = weak.lock()) out.push_back(std::move(connection));
        }
        return out;
    }
};

namespace {
class Announcer final : public live::Subscriber {
public:
    explicit Announcer(std::shared_ptr<AccessFeed::Registry> registry) : registry_(std::move(registry)) {}

    bool deliver(const nlohmann::json& event) override {
        std::string user = accounts::event_user(event);
        if (user.empty()) return true;
        std::string frame = nlohmann::json{{"type", "access"}, {"user", user}}.dump();
        for (const auto& connection : registry_->open()) connection->send(frame);
        return true;
    }

private:
    std::shared_ptr<AccessFeed::Registry> registry_;
};
}  // namespace

// token_ is initialised last because the subscription needs both bus_ and registry_; keep the
// member order in the header.
AccessFeed::AccessFeed(std::shared_ptr<live::Bus> bus)
    : bus_(std::move(bus)), registry_(std::make_shared<Registry>()),
      token_(bus_->add(std::string(accounts::kSessionTopic), std::make_shared<Announcer>(registry_))) {}

AccessFeed::~AccessFeed() { bus_->remove(token_); }

void AccessFeed::accept(http::beast::tcp_stream stream, http::Request request) {
    auto connection = std::make_shared<Connection>(std::move(stream));
    {
        std::lock_guard lock(registry_->mutex);
        // Expired entries are swept only here; open() merely skips them.
        std::erase_if(registry_->connections, [](const auto& weak) { return weak.expired(); });
        registry_->connections.push_back(connection);
    }
    connection->run(std::move(request));
}

void AccessFeed::stop() {
    for (const auto& connection : registry_->open()) connection->close(websocket::close_code::going_away, "server shutting down");
}

std::size_t AccessFeed::open_connections() const { return registry_->open().size(); }

}  // namespace qv::collab
