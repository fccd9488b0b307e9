#pragma once
// The HTTP side of one GraphQL request as resolvers see it: the request's cookies, whether it
// presented a session token that did not hold, and the Set-Cookie values to send back.
// Sockets have none: resolvers find no HttpExchange in the request's services there.
//
// Ownership: made on the stack of the HTTP handler for the duration of one request.
// Threading: one request, one thread.

#include <map>
#include <string>
#include <vector>

namespace qv::accounts {

enum class PresentedSession {
    nothing,   // no access token cookie
    valid,
    rejected,  // an access token that is expired, forged or malformed
};

struct HttpExchange {
    std::map<std::string, std::string, std::less<>> cookies;
    PresentedSession presented = PresentedSession::nothing;
    std::vector<std::string> set_cookies;

    [[nodiscard]] const std::string* cookie(std::string_view name) const {
        auto it = cookies.find(name);
        return it == cookies.end() ? nullptr : &it->second;
    }
};

}  // namespace qv::accounts
