#pragma once
// Where one GraphQL request comes from, and what the account operations ask of its transport:
// a throttled sign-in sets `retry_after_seconds`, and the HTTP transport then answers 429 with a
// Retry-After header (the socket transport carries the error in the operation's result).
//
// Ownership: made by the transport for the duration of one request.
// Threading: one request, one thread.

#include <cstdint>
#include <string>

namespace qv::accounts {

struct RequestOrigin {
    std::string client_address;  // the connection's remote address; empty when unknown
    std::int64_t retry_after_seconds = 0;
};

}  // namespace qv::accounts
