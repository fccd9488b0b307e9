#include "app/storage_routes.h"

namespace qv::app {

http::Response StorageRoutes::handle(http::Request& request) {
    std::string_view target{request.target().data(), request.target().size()};
    if (target == "/healthz") {
        return http::make_response(request, http::bhttp::status::ok, "application/json", R"({"status":"ok"})");
    }
    return http::make_error(request, http::bhttp::status::not_found, "not found");
}

}  // namespace qv::app
