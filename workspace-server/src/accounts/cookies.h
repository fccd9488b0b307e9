#pragma once
// Cookie headers: reading a request's Cookie header, writing Set-Cookie values, and the URI
// encoding of the `user` cookie. Threading: pure functions.

#include <map>
#include <string>
#include <string_view>

namespace qv::accounts {

std::map<std::string, std::string, std::less<>> parse_cookie_header(std::string_view header);

struct CookieOptions {
    bool http_only = false;
    bool secure = false;
    long max_age_seconds = -1;  // -1: a session cookie; 0: expire it now
};
// "name=value; Path=/; SameSite=Lax[; Max-Age=…; Expires=…][; HttpOnly][; Secure]"
std::string set_cookie(std::string_view name, std::string_view value, const CookieOptions& options);

// encodeURIComponent / decodeURIComponent.
std::string uri_encode(std::string_view text);
std::string uri_decode(std::string_view text);

}  // namespace qv::accounts
