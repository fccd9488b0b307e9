#pragma once
// One HTTP connection: reads a request, asks the handler, writes the answer, repeats while the
// client keeps the connection alive. Internal to the HTTP layer.

#include <filesystem>
#include <memory>
#include <optional>

#include "http/file_bodies.h"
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
    void on_header(beast::error_code ec);
    // Refuses the request (413) when its declared length is over `limit`; true when it did.
    bool declared_over(std::uint64_t limit);
    void read_body();
    void on_read(beast::error_code ec);
    void read_file_body();
    void on_file_body(beast::error_code ec);
    // Answers a request that could not be read, then closes.
    void refuse_unreadable(beast::error_code ec);
    Reply make_reply();
    void answer(Response response);
    template <class Body>
    void write(bhttp::response<Body> response);
    void write_file(FileResponse response);
    void write_file_part();
    void after_write(bool keep_alive);
    void close();

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::shared_ptr<Handler> handler_;
    Limits limits_;
    std::weak_ptr<Listener> listener_;
    Peer peer_;
    // Null when the handler takes no bodies as files.
    FileBodyHandler* file_handler_ = nullptr;
    // The header is read first; the body then goes to memory or, for a planned file, to disk.
    std::optional<bhttp::request_parser<bhttp::empty_body>> header_parser_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::optional<bhttp::request_parser<bhttp::file_body>> file_parser_;
    std::filesystem::path upload_file_;
    std::shared_ptr<FileResponse> pending_file_;
    std::optional<bhttp::response_serializer<bhttp::file_body>> file_serializer_;
    bool reading_ = false;
    bool shutting_down_ = false;
};

}  // namespace qv::http
