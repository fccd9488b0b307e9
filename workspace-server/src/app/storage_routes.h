#pragma once
// The object storage stand-in. It listens on a different host name than the web client on
// purpose: cookies ignore ports, and user files must never be served next to session cookies.

#include "http/http_types.h"

namespace qv::app {

class StorageRoutes final : public http::Handler {
public:
    http::Response handle(http::Request& request) override;
};

}  // namespace qv::app
