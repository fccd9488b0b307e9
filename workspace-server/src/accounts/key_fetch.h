#pragma once
// Reading a provider's published signing keys (a JWKS document) over HTTPS, with the server's
// certificate and host name checked against the system's trust store. Plain HTTP is accepted
// for loopback addresses only (a local stand-in in tests).
// Threading: each call runs its own I/O context on the calling thread; safe from any thread.

#include <chrono>
#include <string>

#include "util/result.h"

namespace qv::accounts {

// The body of a 200 answer to GET `url`; anything else, or no answer within `timeout`, is an error.
Result<std::string> fetch_document(const std::string& url, std::chrono::seconds timeout = std::chrono::seconds(5));

}  // namespace qv::accounts
