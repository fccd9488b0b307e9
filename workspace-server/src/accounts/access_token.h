#pragma once
// Short-lived access tokens: "<payload>.<signature>", the payload unpadded URL-safe Base64 of
// {"u":user id,"t":team id,"f":session family id,"exp":unix seconds}, signed with HMAC-SHA256 under the session key.
// Threading: pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::accounts {

struct AccessClaims {
    std::string user_id;
    std::string team_id;
    std::int64_t expires_at = 0;  // unix seconds
    // The session family the token was issued in: signing out or a password change revokes the
    // family, and every token of it stops working at once. A token without one is invalid.
    std::string session_id{};
};

std::string issue_access_token(std::string_view key, const AccessClaims& claims);

enum class TokenCheck { valid, invalid, expired };
struct CheckedToken {
    TokenCheck check = TokenCheck::invalid;
    AccessClaims claims;
};
CheckedToken check_access_token(std::string_view key, std::string_view token, std::int64_t now);

std::int64_t unix_now();

}  // namespace qv::accounts
