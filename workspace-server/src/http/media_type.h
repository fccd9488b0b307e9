#pragma once
// The declared media type of a request body. Media types are case-insensitive and may carry
// parameters ("Application/JSON; charset=utf-8" is JSON). Threading: pure functions.

#include "http/http_types.h"

namespace qv::http {

// Whether the Content-Type header names application/json.
bool is_json_body(const Request& request);

}  // namespace qv::http
