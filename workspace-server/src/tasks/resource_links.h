#pragma once
// Checking addresses before a task links them: only http and https, with a host, no spaces
// or control characters, at most 2048 characters; GitHub pull requests and commits are
// recognised by their path.
// Threading: pure functions.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::tasks {

struct ParsedLink {
    std::string type;  // PR, COMMIT or LINK
    std::string owner_repo;
    std::int64_t number = 0;
    std::string sha;
};

// nullopt unless `url` is an acceptable http(s) address.
std::optional<ParsedLink> parse_link(const std::string& url);

}  // namespace qv::tasks
