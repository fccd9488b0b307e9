#pragma once
// Bodies too large to hold in memory: uploads of stored objects are written to a file as they
// arrive, and stored objects are sent from their file. A handler that wants either implements
// FileBodyHandler next to Handler; connections of its listener then ask it, with the request's
// header only, where the body should go, so a refused upload is answered before any of it is
// read and an accepted one never costs more memory than a read buffer.
//
// Threading: called on the connection's I/O thread, like Handler::handle; implementations must
// be thread-safe and must not block for long (opening a file is fine, reading one whole is not).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>

#include "http/http_types.h"

namespace qv::http {

using RequestHeader = bhttp::request_header<>;
using FileRequest = bhttp::request<bhttp::file_body>;
using FileResponse = bhttp::response<bhttp::file_body>;

struct BodyToFile {
    // Created by the connection (it must not exist yet) in a folder only the server can read.
    std::filesystem::path file;
    // A longer body is refused with 413 and its file removed.
    std::uint64_t max_bytes = 0;
};

// What to do with a request's body: read it into memory as for any handler (monostate), write
// it to a file, or answer at once without reading it (the connection closes after the answer).
using BodyPlan = std::variant<std::monostate, BodyToFile, Response>;

class FileBodyHandler {
public:
    virtual ~FileBodyHandler() = default;
    virtual BodyPlan plan_body(const RequestHeader& header) = 0;
    // The whole body is in `file` (request.body() still holds it open). The handler owns the file
    // from here: it keeps it under another name or removes it, and answers through `reply`.
    virtual void handle_file(FileRequest request, const std::filesystem::path& file, const Peer& peer, Reply reply) = 0;
    // A response whose body is sent from a file, or nullopt to answer through Handler as usual.
    virtual std::optional<FileResponse> file_response(const Request& /*request*/) { return std::nullopt; }
};

}  // namespace qv::http
