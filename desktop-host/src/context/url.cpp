/*
 * Cuts an absolute address into its parts by plain text search, without resolving anything.
 * parse_url takes the scheme up to the first colon, removes the fragment and then the query, and
 * only then looks for an authority, so a slash or colon inside those two cannot be mistaken for
 * part of the host. What is left becomes the path. effective_port and origin work on the finished
 * Url and rely on its scheme being in lower case.
 */
#include "context/url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qv::host {
namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF, which a plain char can hold for bytes above 127.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool valid_scheme(std::string_view scheme) {
    if (scheme.empty() || std::isalpha(static_cast<unsigned char>(scheme[0])) == 0) return false;
    return std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
    });
}

bool valid_host_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' || c == '~' ||
           c == '%';
}

}  // namespace

std::optional<std::uint16_t> Url::effective_port() const {
    if (port) return port;
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return std::nullopt;
}

std::string Url::origin() const {
    if (!has_authority) return {};
    std::string text = scheme + "://" + host;
    const bool default_port = (scheme == "http" && port == 80) || (scheme == "https" && port == 443);
    if (port && !default_port) text += ":" + std::to_string(*port);
    return text;
}

Result<Url> parse_url(std::string_view text) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    Url url;
    auto colon = text.find(':');
    if (colon == std::string_view::npos || !valid_scheme(text.substr(0, colon))) {
        return Error{"not an absolute address: " + quoted};
    }
    url.scheme = lower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);

    // The fragment goes before the query because it may hold a question mark: "x:a#b?c" has the
    // fragment "b?c" and no query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.substr(0, 2) == "//") {
        url.has_authority = true;
        rest = rest.substr(2);
        auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        // User information is dropped, not stored. The search from the right makes the host start
        // after the last "@", even if the user part holds one too.
        if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);

        std::string_view host = authority;
        std::string_view port;
        if (!authority.empty() && authority[0] == '[') {
            auto close = authority.find(']');
            if (close == std::string_view::npos) return Error{"unterminated IPv6 host in " + quoted};
            host = authority.substr(0, close + 1);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':') return Error{"unexpected text after the host in " + quoted};
                port = after.substr(1);
            }
        } else {
            // The last colon separates the port, so an IPv6 address without brackets fails below:
            // "::1" splits into host ":" and port "1", and a colon is no valid host character.
            if (auto port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
                host = authority.substr(0, port_colon);
                port = authority.substr(port_colon + 1);
            }
            if (!std::all_of(host.begin(), host.end(), valid_host_char)) return Error{"invalid host in " + quoted};
        }
        url.host = lower(host);
        if (!port.empty()) {
            unsigned value = 0;
            auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
            if (ec != std::errc{} || end != port.data() + port.size() || value > 65535) {
                return Error{"invalid port in " + quoted};
            }
            url.port = static_cast<std::uint16_t>(value);
        }
        if ((url.scheme == "http" || url.scheme == "https") && url.host.empty()) {
            return Error{"web address without a host: " + quoted};
        }
    }
    url.path = std::string(rest);
    if (url.has_authority && url.path.empty()) url.path = "/";
    return url;
}

}  // namespace qv::host
