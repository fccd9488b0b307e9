#pragma once
// One HTTP connection: reads a request, asks the handler, writes the answer, repeats while the
// client keeps the connection alive. Internal to the HTTP layer.

#include <memory>
#include <optional>

#include "http/listener.h"

namespace qv::http {

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<Handler> handler, Limits limits,
            std::weak_ptr<Listener> listener, Peer peer);

    void start();
    // Thread-safe: ends the connection once no request is in progress.
    void shutdown();

private:
    void read_next();
    void on_read(beast::error_code ec);
    void answer(Response response);
    void write(Response response);
    void close();

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::shared_ptr<Handler> handler_;
    Limits limits_;
    std::weak_ptr<Listener> listener_;
    Peer peer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::shared_ptr<Response> pending_;
    bool reading_ = false;
    bool shutting_down_ = false;
};

}  // namespace qv::http
