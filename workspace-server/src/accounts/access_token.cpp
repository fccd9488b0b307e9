/*
 * Turns access claims into a signed string and back. Issuing dumps the claims as JSON, encodes
 * them and signs the encoded text; checking verifies the signature, decodes, and then judges the
 * fields and the expiry. Nothing is stored, so a token of a revoked session still checks as valid
 * here.
 */
#include "accounts/access_token.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "accounts/crypto.h"

namespace qv::accounts {

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string issue_access_token(std::string_view key, const AccessClaims& claims) {
    nlohmann::json payload{{"u", claims.user_id}, {"t", claims.team_id}, {"f", claims.session_id}, {"exp", claims.expires_at}};
    std::string body = base64url_encode(payload.dump());
    return body + "." + sign(key, body);
}

CheckedToken check_access_token(std::string_view key, std::string_view token, std::int64_t now) {
    CheckedToken result;
    auto dot = token.find('.');
    // The signature covers the encoded text and is checked first, so only payloads signed with
    // this key reach the decoder and the JSON parser.
    if (dot == std::string_view::npos || !signature_matches(key, token.substr(0, dot), token.substr(dot + 1))) {
        return result;
    }
    auto text = base64url_decode(token.substr(0, dot));
    if (!text) {
        return result;
    }
    // With exceptions off, bad text gives a discarded value that fails is_object. Indexing a
    // missing key adds a null, which fails its type check.
    auto payload = nlohmann::json::parse(*text, nullptr, false);
    // Tokens from before sessions were named in them carry no family: they are refused, and the
    // client renews its session once.
    if (!payload.is_object() || !payload["u"].is_string() || !payload["t"].is_string() || !payload["f"].is_string() ||
        payload["f"].get_ref<const std::string&>().empty() || !payload["exp"].is_number_integer()) {
        return result;
    }
    result.claims = {payload["u"].get<std::string>(), payload["t"].get<std::string>(), payload["exp"].get<std::int64_t>(),
                     payload["f"].get<std::string>()};
    // A token ends at its expiry second: with exp 1000 it is valid at 999 and expired at 1000.
    result.check = result.claims.expires_at > now ? TokenCheck::valid : TokenCheck::expired;
    return result;
}

}  // namespace qv::accounts
