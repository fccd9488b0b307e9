/*
 * Converts between cookie headers and their parts, and percent-encodes text so that it can travel
 * as a cookie value. The parser and the writer handle values verbatim; encoding and decoding are
 * separate steps left to the caller.
 */
#include "accounts/cookies.h"

#include <cctype>

namespace qv::accounts {

std::map<std::string, std::string, std::less<>> parse_cookie_header(std::string_view header) {
    std::map<std::string, std::string, std::less<>> cookies;
    while (!header.empty()) {
        // Without a further ';' end is npos: substr then takes the whole rest, and the header
        // becomes empty, which ends the loop.
        auto end = header.find(';');
        auto pair = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
        // Splits at the first '=' only, so "a=b=c" yields the name "a" and the value "b=c".
        auto eq = pair.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            continue;
        }
        // The first of two cookies with one name is the more specific one; keep it.
        cookies.emplace(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
    }
    return cookies;
}

std::string set_cookie(std::string_view name, std::string_view value, const CookieOptions& options) {
    std::string out = std::string(name) + "=" + std::string(value) + "; Path=/; SameSite=Lax";
    // Zero writes both Max-Age and a past Expires date; a negative age writes neither, which
    // leaves a session cookie.
    if (options.max_age_seconds == 0) {
        out += "; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT";
    } else if (options.max_age_seconds > 0) {
        out += "; Max-Age=" + std::to_string(options.max_age_seconds);
    }
    if (options.http_only) out += "; HttpOnly";
    if (options.secure) out += "; Secure";
    return out;
}

std::string uri_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Unsigned, because isalnum is undefined for negative values and the shifts below need 0
        // to 255. Each byte of a UTF-8 character is escaped separately: "é" becomes "%C3%A9".
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

std::string uri_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must be present, so a cut-off or malformed escape such as "%4" or "%zz"
        // is copied as it stands. "%2F" gives '/', and the extra step of 2 skips its digits.
        if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace qv::accounts
