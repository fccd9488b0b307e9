#include "http/session.h"

#include <boost/beast/websocket.hpp>
#include <atomic>
#include <chrono>

#include "util/log.h"

namespace qv::http {
namespace {

// The query is left out of logs: sign-in callbacks carry codes there.
std::string path_of(const Request& request) {
    std::string_view target(request.target().data(), request.target().size());
    return std::string(target.substr(0, target.find('?')));
}

}  // namespace

Session::Session(tcp::socket socket, std::shared_ptr<Handler> handler, Limits limits,
                 std::weak_ptr<Listener> listener, Peer peer)
    : stream_(std::move(socket)),
      handler_(std::move(handler)),
      limits_(limits),
      listener_(std::move(listener)),
      peer_(std::move(peer)) {}

void Session::start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_next(); });
}

void Session::shutdown() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
        self->shutting_down_ = true;
        if (self->reading_) {
            self->close();
        }
    });
}

void Session::read_next() {
    if (shutting_down_) {
        close();
        return;
    }
    parser_.emplace();
    parser_->body_limit(limits_.max_body_bytes);
    parser_->header_limit(static_cast<std::uint32_t>(limits_.max_header_bytes));
    stream_.expires_after(std::chrono::seconds(limits_.idle_timeout_seconds));
    reading_ = true;
    bhttp::async_read(stream_, buffer_, *parser_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
}

void Session::on_read(beast::error_code ec) {
    reading_ = false;
    if (ec == bhttp::error::end_of_stream || ec == asio::error::operation_aborted ||
        ec == beast::error::timeout || ec == asio::error::connection_reset) {
        close();
        return;
    }
    if (ec) {
        // The request could not be read as HTTP: answer once with a clear status, then close.
        Request bare;
        bare.version(11);
        bare.keep_alive(false);
        auto [status, message] = ec == bhttp::error::body_limit
                                     ? std::pair{bhttp::status::payload_too_large, "request body too large"}
                                 : ec == bhttp::error::header_limit
                                     ? std::pair{bhttp::status::request_header_fields_too_large, "request header fields too large"}
                                     : std::pair{bhttp::status::bad_request, "malformed request"};
        auto response = make_error(bare, status, message);
        response.keep_alive(false);
        write(std::move(response));
        return;
    }
    Request request = parser_->release();
    std::string path = path_of(request);
    // The handler may answer later from another thread; the answer comes back to this strand.
    // Only the first answer counts, so a handler that throws after answering costs nothing more.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    Reply reply = [self = shared_from_this(), answered](Response response) {
        if (answered->exchange(true)) return;
        asio::dispatch(self->stream_.get_executor(),
                       [self, response = std::move(response)]() mutable { self->answer(std::move(response)); });
    };
    // A handler that throws must cost one request, never the process: every listener shares it.
    bool failed = false;
    try {
        if (beast::websocket::is_upgrade(request) && !shutting_down_) {
            if (handler_->accept_upgrade_from(stream_, request, peer_)) {
                return;  // the connection now belongs to the WebSocket session
            }
        }
        handler_->handle_from(std::move(request), peer_, reply);
    } catch (const std::exception& e) {
        log::error("http.handler_threw", {{"path", path}, {"error", e.what()}});
        failed = true;
    } catch (...) {
        log::error("http.handler_threw", {{"path", path}, {"error", "unknown"}});
        failed = true;
    }
    if (failed) {
        Request bare;
        bare.version(11);
        auto response = make_error(bare, bhttp::status::internal_server_error, "internal server error");
        response.keep_alive(false);
        reply(std::move(response));
    }
}

void Session::answer(Response response) {
    if (shutting_down_) {
        response.keep_alive(false);
    }
    write(std::move(response));
}

void Session::write(Response response) {
    pending_ = std::make_shared<Response>(std::move(response));
    stream_.expires_after(std::chrono::seconds(limits_.idle_timeout_seconds));
    bhttp::async_write(stream_, *pending_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        bool keep = !ec && self->pending_->keep_alive();
        self->pending_.reset();
        if (keep) {
            self->read_next();
        } else {
            self->close();
        }
    });
}

void Session::close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
}

}  // namespace qv::http
