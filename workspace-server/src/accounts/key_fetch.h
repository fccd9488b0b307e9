#pragma once
// Speaking to an identity provider's endpoints: reading its published signing keys (a JWKS
// document) and posting the authorization-code exchange to its token endpoint. HTTPS with the
// server's certificate and host name checked against the system's trust store, plus the
// certificates of `ca_file` when set (a private CA). Plain HTTP is accepted for loopback
// addresses only (a stand-in provider in tests).
// Request bodies may carry client secrets: nothing sent is ever put into an error or a log.
// Threading: each call runs its own I/O context on the calling thread; safe from any thread.

#include <chrono>
#include <string>

#include "util/result.h"

namespace qv::accounts {

struct FetchOptions {
    std::chrono::seconds timeout{5};
    std::string ca_file;  // PEM certificates trusted besides the system's store; empty: none
};

// The body of a 200 answer to GET `url`; anything else, or no answer within the timeout, is an error.
Result<std::string> fetch_document(const std::string& url, const FetchOptions& options = {});

// The body of a 200 answer to POST `url` with `form` (application/x-www-form-urlencoded).
Result<std::string> post_form(const std::string& url, const std::string& form, const FetchOptions& options = {});

}  // namespace qv::accounts
