/*
 * Runs one WebSocket connection. run() builds the protocol handler and accepts the handshake;
 * read_next() then hands over one message at a time and starts the following read itself. Results
 * come the other way, from a backend thread through a Sink, which reserves their bytes and posts
 * them to the connection's executor for the protocol handler to deliver. Pending socket operations
 * keep the session alive, while sinks, the init timer and the identity watch hold it weakly.
 */
#include "ws/socket_session.h"

#include "util/log.h"

namespace qv::ws {
namespace websocket = http::beast::websocket;
using http::asio::dispatch;
using http::asio::post;

constexpr std::string_view kSubprotocol = "graphql-transport-ws";

// Delivers one operation's results to its connection, from any thread.
class SocketSession::Sink final : public SubscriptionSink {
public:
    Sink(std::weak_ptr<SocketSession> session, std::string id) : session_(std::move(session)), id_(std::move(id)) {}

    bool next(std::string payload) override {
        auto session = session_.lock();
        // Bytes are reserved before posting, so results still waiting for the executor count
        // against the cap. With a cap of 100 and 80 bytes counted, a 30-byte payload makes 110:
        // reserve() takes the 30 back, reports the overflow and refuses.
        if (!session || !session->queue_.reserve(payload.size())) {
            return false;
        }
        // The release comes after delivery, so the payload is briefly counted twice rather than
        // not at all. The closure is not mutable, so payload stays const and its size is still the
        // number reserved.
        post(session->ws_.get_executor(), [session, id = id_, payload = std::move(payload)] {
            if (session->protocol_) {
                session->protocol_->deliver_next(id, payload);
            }
            // The frame now waits in the write queue, which counts its own bytes.
            session->queue_.release(payload.size());
        });
        return true;
    }
    void error(std::string errors) override {
        if (auto session = session_.lock()) {
            post(session->ws_.get_executor(), [session, id = id_, errors = std::move(errors)] {
                if (session->protocol_) {
                    session->protocol_->deliver_error(id, errors);
                }
            });
        }
    }
    void complete() override {
        if (auto session = session_.lock()) {
            post(session->ws_.get_executor(), [session, id = id_] {
                if (session->protocol_) {
                    session->protocol_->deliver_complete(id);
                }
            });
        }
    }

private:
    std::weak_ptr<SocketSession> session_;
    std::string id_;
};

// The queue gets *this before construction is finished. That works because its handlers call
// shared_from_this() when a write or close starts, not here.
SocketSession::SocketSession(http::beast::tcp_stream stream,
                             std::shared_ptr<SubscriptionBackend> backend, SocketLimits limits)
    : ws_(std::move(stream)),
      backend_(backend),
      limits_(limits),
      init_timer_(ws_.get_executor()),
      queue_(ws_, *this, limits.max_queued_bytes, [this] { on_overflow(); }) {}

SocketSession::~SocketSession() {
    // Subscriptions end before the backend they belong to can go away.
    watch_.reset();
    protocol_.reset();
}

void SocketSession::watch_identity() {
    if (watching_ || !protocol_ || !protocol_->acknowledged() || queue_.closing()) {
        return;
    }
    // Set before the identity is looked at, so a guest, who has no user_id to watch, is checked
    // once rather than after each message.
    watching_ = true;
    const auto& identity = protocol_->identity();
    if (!identity || !identity->user_id) {
        return;
    }
    // The session owns the returned handle, so a callback that owned the session would form a
    // cycle and keep both alive.
    watch_ = backend_->watch(*identity, [weak = weak_from_this()](Standing standing) {
        if (auto session = weak.lock()) {
            post(session->ws_.get_executor(), [session, standing] {
                if (session->protocol_) {
                    session->protocol_->on_standing_lost(standing);
                }
            });
        }
    });
}

// Called on the producer's thread, which holds the session.
void SocketSession::on_overflow() {
    post(ws_.get_executor(), [self = shared_from_this()] {
        log::warn("ws.subscriber_too_slow");
        if (self->protocol_) {
            self->protocol_->on_closed();
        }
        self->close(CloseCode::try_again_later, "Subscriber too slow; reconnect");
    });
}

void SocketSession::run(http::Request request) {
    std::weak_ptr<SocketSession> weak = weak_from_this();
    protocol_ = std::make_unique<Protocol>(
        *backend_, static_cast<Output&>(*this), [weak](const std::string& id) { return std::make_shared<Sink>(weak, id); },
        limits_.operations, peer_.address);
    // Offer our subprotocol only to a client that asked for it; others are closed with 4406
    // right after the handshake, as the protocol prescribes.
    bool wants_protocol = false;
    auto offered = request[http::bhttp::field::sec_websocket_protocol];
    std::string_view list(offered.data(), offered.size());
    // Splits the header at commas. For "foo, graphql-transport-ws" the first pass takes foo and
    // sets start to 4; the second trims the leading space and matches. An absent header gives an
    // empty list: one pass with an empty item, then the break.
    for (std::size_t start = 0; start <= list.size();) {
        auto end = list.find(',', start);
        auto item = list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        wants_protocol = wants_protocol || item == kSubprotocol;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    http::beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(http::beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator([wants_protocol](websocket::response_type& res) {
        res.set(http::bhttp::field::server, "quorvane");
        if (wants_protocol) {
            res.set(http::bhttp::field::sec_websocket_protocol, kSubprotocol);
        }
    }));
    ws_.read_message_max(limits_.max_message_bytes);
    ws_.async_accept(request, [self = shared_from_this(), wants_protocol](http::beast::error_code ec) {
        if (ec) {
            return;
        }
        if (!wants_protocol) {
            self->close(CloseCode::subprotocol_not_acceptable, "Subprotocol not acceptable");
            return;
        }
        self->init_timer_.expires_after(self->limits_.init_timeout);
        // The weak pointer keeps the wait from prolonging the life of a dead connection. A
        // cancelled wait arrives with an error code and is ignored.
        self->init_timer_.async_wait([weak = self->weak_from_this()](http::beast::error_code timer_ec) {
            auto session = weak.lock();
            if (!timer_ec && session && session->protocol_) {
                session->protocol_->on_init_timeout();
            }
        });
        self->read_next();
    });
}

void SocketSession::read_next() {
    ws_.async_read(buffer_, [self = shared_from_this()](http::beast::error_code ec, std::size_t) {
        if (ec) {
            if (ec == websocket::error::message_too_big) {
                self->close(CloseCode::bad_request, "Message too big");
            }
            self->init_timer_.cancel();
            self->watch_.reset();
            if (self->protocol_) {
                self->protocol_->on_closed();
            }
            return;
        }
        if (!self->queue_.closing() && !self->within_message_rate()) {
            self->protocol_->on_closed();
            self->close(CloseCode::try_again_later, "Too many messages; reconnect later");
        }
        // Once closing, keep reading (the peer's close frame ends the handshake) but ignore data.
        if (!self->queue_.closing()) {
            // A message that makes an operation throw ends this connection, not the server.
            auto fail = [&self](const char* what) {
                log::error("ws.handler_threw", {{"error", what}});
                self->protocol_->on_closed();
                self->close(CloseCode::internal_error, "Internal server error");
            };
            try {
                if (self->ws_.got_text()) {
                    // A flat_buffer is contiguous, so one view covers the whole message. The view
                    // is valid only until the consume() below, so on_text() must not keep it.
                    auto data = self->buffer_.data();
                    std::string_view text(static_cast<const char*>(data.data()), data.size());
                    self->protocol_->on_text(text);
                } else {
                    self->protocol_->on_binary();
                }
            } catch (const std::exception& e) {
                fail(e.what());
            } catch (...) {
                fail("unknown");
            }
            if (self->protocol_->acknowledged()) {
                self->init_timer_.cancel();
                self->watch_identity();
            }
        }
        // async_read appends to the buffer, so without this the next message would begin with the
        // old one's bytes.
        self->buffer_.consume(self->buffer_.size());
        self->read_next();
    });
}

bool SocketSession::within_message_rate() {
    if (limits_.max_messages_per_second == 0) return true;
    auto now = std::chrono::steady_clock::now();
    // The window is fixed, opened by the first message that comes a second or more after the
    // previous window opened. With a limit of 100, the 100th message in it passes and the 101st
    // returns false.
    if (now - rate_window_ >= std::chrono::seconds(1)) {
        rate_window_ = now;
        rate_count_ = 0;
    }
    return ++rate_count_ <= limits_.max_messages_per_second;
}

void SocketSession::send(std::string text) {
    queue_.push(std::move(text));
}

void SocketSession::close(CloseCode code, std::string_view reason) {
    // A later close is ignored, so the first code and reason are the ones sent.
    if (queue_.closing()) {
        return;
    }
    init_timer_.cancel();
    // Frames not yet started are dropped; a frame in flight finishes first, since a close frame
    // must not interleave with it.
    queue_.drop_unsent();
    queue_.close(static_cast<websocket::close_code>(static_cast<std::uint16_t>(code)), reason);
}

void SocketSession::shutdown() {
    // on_closed() can run again when the pending read fails after this close, so it has to
    // tolerate repeated calls.
    dispatch(ws_.get_executor(), [self = shared_from_this()] {
        if (self->protocol_) {
            self->protocol_->on_closed();
        }
        self->close(CloseCode::going_away, "Server shutting down");
    });
}

}  // namespace qv::ws
