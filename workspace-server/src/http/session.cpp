#include "http/session.h"

#include <boost/beast/websocket.hpp>
#include <atomic>
#include <chrono>
#include <limits>

#include "util/log.h"

namespace qv::http {
namespace {

// The query is left out of logs: sign-in callbacks carry codes there.
// An error answer after which the connection closes: sent when the request's own version and
// keep-alive are unknown or must not be honoured.
Response closing_error(bhttp::status status, std::string_view message) {
    Request bare;
    bare.version(11);
    bare.keep_alive(false);
    auto response = make_error(bare, status, message);
    response.keep_alive(false);
    return response;
}

std::string path_of(beast::string_view target_view) {
    std::string_view target(target_view.data(), target_view.size());
    return std::string(target.substr(0, target.find('?')));
}

}  // namespace

Session::Session(tcp::socket socket, std::shared_ptr<Handler> handler, Limits limits,
                 std::weak_ptr<Listener> listener, Peer peer)
    : stream_(std::move(socket)),
      handler_(std::move(handler)),
      limits_(limits),
      listener_(std::move(listener)),
      peer_(std::move(peer)) {
    file_handler_ = dynamic_cast<FileBodyHandler*>(handler_.get());
}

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
    header_parser_.emplace();
    header_parser_->header_limit(static_cast<std::uint32_t>(limits_.max_header_bytes));
    // A parser checks a declared length against its limit only when the header ends, and the
    // limit depends on where the body goes: on_header checks it against the right one. (No limit
    // at all, boost::none, is taken for a limit of zero by this Boost's declared-length check.)
    header_parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(std::chrono::seconds(limits_.idle_timeout_seconds));
    reading_ = true;
    bhttp::async_read_header(stream_, buffer_, *header_parser_,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
}

void Session::refuse_unreadable(beast::error_code ec) {
    // The request could not be read as HTTP: answer once with a clear status, then close.
    auto [status, message] = ec == bhttp::error::body_limit
                                 ? std::pair{bhttp::status::payload_too_large, "request body too large"}
                             : ec == bhttp::error::header_limit
                                 ? std::pair{bhttp::status::request_header_fields_too_large, "request header fields too large"}
                                 : std::pair{bhttp::status::bad_request, "malformed request"};
    write(closing_error(status, message));
}

namespace {

bool connection_gone(beast::error_code ec) {
    return ec == bhttp::error::end_of_stream || ec == asio::error::operation_aborted || ec == beast::error::timeout ||
           ec == asio::error::connection_reset || ec == asio::error::eof;
}

}  // namespace

void Session::on_header(beast::error_code ec) {
    if (ec) {
        reading_ = false;
        if (connection_gone(ec)) {
            close();
        } else {
            refuse_unreadable(ec);
        }
        return;
    }
    if (file_handler_ != nullptr) {
        BodyPlan plan;
        try {
            plan = file_handler_->plan_body(header_parser_->get());
        } catch (const std::exception& e) {
            log::error("http.handler_threw", {{"path", "(body plan)"}, {"error", e.what()}});
            plan = closing_error(bhttp::status::internal_server_error, "internal server error");
        }
        if (auto* refusal = std::get_if<Response>(&plan)) {
            // The body is never read, so the connection cannot carry another request.
            reading_ = false;
            refusal->keep_alive(false);
            write(std::move(*refusal));
            return;
        }
        if (auto* to_file = std::get_if<BodyToFile>(&plan)) {
            if (declared_over(to_file->max_bytes)) return;
            file_parser_.emplace(std::move(*header_parser_));
            header_parser_.reset();
            file_parser_->body_limit(to_file->max_bytes);
            beast::error_code open_ec;
            file_parser_->get().body().open(to_file->file.c_str(), beast::file_mode::write_new, open_ec);
            if (open_ec) {
                log::error("http.upload_file_failed", {{"error", open_ec.message()}});
                reading_ = false;
                file_parser_.reset();
                write(closing_error(bhttp::status::internal_server_error, "the upload could not be stored"));
                return;
            }
            upload_file_ = to_file->file;
            read_file_body();
            return;
        }
    }
    if (declared_over(limits_.max_body_bytes)) return;
    read_body();
}

bool Session::declared_over(std::uint64_t limit) {
    auto declared = header_parser_->content_length();
    if (!declared || *declared <= limit) return false;
    reading_ = false;
    refuse_unreadable(bhttp::error::body_limit);
    return true;
}

void Session::read_body() {
    parser_.emplace(std::move(*header_parser_));
    header_parser_.reset();
    parser_->body_limit(limits_.max_body_bytes);
    bhttp::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
}

// A large body takes longer than the idle timeout: the timeout restarts with every part that
// arrives, so only a stalled upload is cut off.
void Session::read_file_body() {
    stream_.expires_after(std::chrono::seconds(limits_.idle_timeout_seconds));
    bhttp::async_read_some(stream_, buffer_, *file_parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (!ec && !self->file_parser_->is_done()) {
            self->read_file_body();
        } else {
            self->on_file_body(ec);
        }
    });
}

void Session::on_file_body(beast::error_code ec) {
    reading_ = false;
    const std::filesystem::path file = std::exchange(upload_file_, {});
    auto discard = [&] {
        file_parser_->get().body().close();
        file_parser_.reset();
        std::error_code removed;
        std::filesystem::remove(file, removed);
    };
    if (ec) {
        discard();
        if (connection_gone(ec)) {
            close();
        } else {
            refuse_unreadable(ec);
        }
        return;
    }
    FileRequest request = file_parser_->release();
    file_parser_.reset();
    std::string path = path_of(request.target());
    Reply reply = make_reply();
    try {
        file_handler_->handle_file(std::move(request), file, peer_, reply);
        return;
    } catch (const std::exception& e) {
        log::error("http.handler_threw", {{"path", path}, {"error", e.what()}});
    } catch (...) {
        log::error("http.handler_threw", {{"path", path}, {"error", "unknown"}});
    }
    std::error_code removed;
    std::filesystem::remove(file, removed);
    reply(closing_error(bhttp::status::internal_server_error, "internal server error"));
}

// The handler may answer later from another thread; the answer comes back to this strand.
// Only the first answer counts, so a handler that throws after answering costs nothing more.
Reply Session::make_reply() {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    return [self = shared_from_this(), answered](Response response) {
        if (answered->exchange(true)) return;
        asio::dispatch(self->stream_.get_executor(),
                       [self, response = std::move(response)]() mutable { self->answer(std::move(response)); });
    };
}

void Session::on_read(beast::error_code ec) {
    reading_ = false;
    if (connection_gone(ec)) {
        close();
        return;
    }
    if (ec) {
        refuse_unreadable(ec);
        return;
    }
    Request request = parser_->release();
    parser_.reset();
    std::string path = path_of(request.target());
    if (file_handler_ != nullptr && !shutting_down_) {
        std::optional<FileResponse> from_file;
        try {
            from_file = file_handler_->file_response(request);
        } catch (const std::exception& e) {
            log::error("http.handler_threw", {{"path", path}, {"error", e.what()}});
        }
        if (from_file) {
            write_file(std::move(*from_file));
            return;
        }
    }
    Reply reply = make_reply();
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
    if (failed) reply(closing_error(bhttp::status::internal_server_error, "internal server error"));
}

void Session::answer(Response response) {
    if (shutting_down_) {
        response.keep_alive(false);
    }
    write(std::move(response));
}

template <class Body>
void Session::write(bhttp::response<Body> response) {
    // The completion handler holds the response alive until it is written.
    auto pending = std::make_shared<bhttp::response<Body>>(std::move(response));
    stream_.expires_after(std::chrono::seconds(limits_.idle_timeout_seconds));
    bhttp::async_write(stream_, *pending, [self = shared_from_this(), pending](beast::error_code ec, std::size_t) {
        self->after_write(!ec && pending->keep_alive());
    });
}

void Session::write_file(FileResponse response) {
    pending_file_ = std::make_shared<FileResponse>(std::move(response));
    file_serializer_.emplace(*pending_file_);
    write_file_part();
}

// As with uploads, the timeout restarts with every part written, so a large download to a slow
// reader is cut off only when it stalls.
void Session::write_file_part() {
    stream_.expires_after(std::chrono::seconds(limits_.idle_timeout_seconds));
    bhttp::async_write_some(stream_, *file_serializer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (!ec && !self->file_serializer_->is_done()) {
            self->write_file_part();
            return;
        }
        bool keep = !ec && self->pending_file_->keep_alive();
        self->file_serializer_.reset();
        self->pending_file_.reset();
        self->after_write(keep);
    });
}

void Session::after_write(bool keep_alive) {
    if (keep_alive) {
        read_next();
    } else {
        close();
    }
}

void Session::close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
}

}  // namespace qv::http
