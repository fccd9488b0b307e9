#pragma once
// The API listener: GraphQL at "/", REST under "/api/", "/healthz". CORS answers only the
// configured web origin, with credentials, so the session cookies work across the two ports.

#include <string>

#include "http/http_types.h"

namespace qv::app {

class ApiRoutes final : public http::Handler {
public:
    explicit ApiRoutes(std::string web_origin) : web_origin_(std::move(web_origin)) {}
    http::Response handle(http::Request& request) override;

private:
    void add_cors(const http::Request& request, http::Response& response) const;
    std::string web_origin_;
};

// "http://localhost:8080/" -> "http://localhost:8080": the form browsers send in Origin.
std::string origin_of(const std::string& url);

}  // namespace qv::app
