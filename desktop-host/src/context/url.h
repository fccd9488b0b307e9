#pragma once
// The parts of an absolute address that permission checks and navigation rules look at.
// Addresses reach the host already normalized by the web view; this parser only splits them and
// lower-cases what is case-insensitive. It never decodes percent escapes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qv/result.h"

namespace qv::host {

struct Url {
    std::string scheme;                  // lower case, without ":"
    bool has_authority = false;          // "scheme://..." as opposed to "mailto:..."
    std::string host;                    // lower case; IPv6 keeps its brackets
    std::optional<std::uint16_t> port;   // only when written in the address
    std::string path;                    // "/" at least for http and https
    std::string query;                   // without "?"
    std::string fragment;                // without "#"

    // The explicit port, else 80 for http and 443 for https, else none.
    [[nodiscard]] std::optional<std::uint16_t> effective_port() const;
    // "scheme://host[:port]" with a default port left out; empty without an authority.
    [[nodiscard]] std::string origin() const;
};

Result<Url> parse_url(std::string_view text);

}  // namespace qv::host
