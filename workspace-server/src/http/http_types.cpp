/*
 * Builds in-memory responses; errors are serialized to JSON and go through the same header setup.
 */
#include "http/http_types.h"

#include <nlohmann/json.hpp>

namespace qv::http {

Response make_response(const Request& request, bhttp::status status, std::string_view content_type,
                       std::string body) {
    Response response{status, request.version()};
    response.set(bhttp::field::server, "quorvane");
    response.set(bhttp::field::content_type, content_type);
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    // Must follow the body assignment, since it derives Content-Length from the body.
    response.prepare_payload();
    return response;
}

Response make_error(const Request& request, bhttp::status status, std::string_view message) {
    nlohmann::json body{{"error", std::string(message)}};
    // With the replace handler, invalid UTF-8 in the message becomes U+FFFD instead of making dump
    // throw.
    return make_response(request, status, "application/json",
                         body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace qv::http
