#include "accounts/identity_provider.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "accounts/access_token.h"
#include "accounts/account_input.h"
#include "accounts/crypto.h"

namespace qv::accounts {
namespace {

// verify compares this as parsed JSON, so member order and spacing do not matter there.
constexpr const char* kHeader = R"({"alg":"HS256","typ":"JWT"})";
// Clocks of issuer and verifier may differ a little; a token from further ahead is refused.
constexpr std::int64_t kClockSkewSeconds = 60;

// A missing claim and one of another type both read as empty, so the callers' comparisons need no
// type checks.
std::string text_claim(const nlohmann::json& claims, const char* name) {
    auto it = claims.find(name);
    return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool nonce_matches(const std::string& claimed, std::string_view expected) {
    // An empty expectation means no nonce was asked for, so whatever the token claims is accepted.
    if (expected.empty()) return true;
    return claimed.size() == expected.size() && sodium_memcmp(claimed.data(), expected.data(), expected.size()) == 0;
}

LocalIdentityProvider::LocalIdentityProvider(std::string name, std::string_view session_key)
    // A key of its own, so no other token signed under the session key passes as an ID token.
    : name_(std::move(name)), key_(sign(session_key, "local-identity-provider")) {}

std::string LocalIdentityProvider::issue(const ProviderIdentity& identity, std::int64_t issued_at, std::int64_t lifetime_seconds,
                                         std::string_view nonce) const {
    // Without a subject the e-mail address stands in for it, as verify refuses an empty one.
    nlohmann::json claims{{"iss", kLocalIssuer},
                          {"aud", name_},
                          {"sub", identity.subject.empty() ? identity.email : identity.subject},
                          {"email", identity.email},
                          {"email_verified", true},
                          {"given_name", identity.firstname},
                          {"family_name", identity.lastname},
                          {"iat", issued_at},
                          {"exp", issued_at + lifetime_seconds}};
    if (!nonce.empty()) claims["nonce"] = std::string(nonce);
    std::string signed_part = base64url_encode(kHeader) + "." + base64url_encode(claims.dump());
    return signed_part + "." + sign(key_, signed_part);
}

Result<ProviderIdentity> LocalIdentityProvider::verify(std::string_view id_token, std::string_view expected_nonce) const {
    auto first = id_token.find('.');
    auto second = first == std::string_view::npos ? first : id_token.find('.', first + 1);
    // Exactly two dots are required: "a.b" and "a.b.c.d" are both refused.
    if (second == std::string_view::npos || id_token.find('.', second + 1) != std::string_view::npos) {
        return Error{kInvalidProviderToken};
    }
    auto signed_part = id_token.substr(0, second);
    // The algorithm is ours to choose, not the token's: only HS256 under our key is accepted.
    auto header = base64url_decode(id_token.substr(0, first));
    if (!header || nlohmann::json::parse(*header, nullptr, false) != nlohmann::json::parse(kHeader) ||
        !signature_matches(key_, signed_part, id_token.substr(second + 1))) {
        return Error{kInvalidProviderToken};
    }
    auto payload = base64url_decode(id_token.substr(first + 1, second - first - 1));
    // An undecodable payload becomes null and unparsable text a discarded value; neither is an
    // object, so the next check refuses both.
    auto claims = payload ? nlohmann::json::parse(*payload, nullptr, false) : nlohmann::json();
    // is_object must come first, because operator[] works by name only on objects or null. On an
    // object it adds a missing "exp" or "iat" as null, which then fails the integer test.
    if (!claims.is_object() || text_claim(claims, "iss") != kLocalIssuer || text_claim(claims, "aud") != name_ ||
        !claims["exp"].is_number_integer() || !claims["iat"].is_number_integer() || claims["email_verified"] != true ||
        !nonce_matches(text_claim(claims, "nonce"), expected_nonce)) {
        return Error{kInvalidProviderToken};
    }
    std::int64_t now = unix_now();
    // The allowance applies to the issue time only. With now = 1000, an "exp" of 1000 is already
    // expired, while an "iat" of 1060 passes and 1061 does not.
    if (claims["exp"].get<std::int64_t>() <= now || claims["iat"].get<std::int64_t>() > now + kClockSkewSeconds) {
        return Error{"Sign-in token expired"};
    }
    ProviderIdentity identity{name_, text_claim(claims, "sub"), normalize_email(text_claim(claims, "email")),
                              text_claim(claims, "given_name"), text_claim(claims, "family_name"), true};
    // Checked after normalizing, so the address tested is the very one returned.
    if (identity.subject.empty() || !valid_email(identity.email)) return Error{kInvalidProviderToken};
    return identity;
}

}  // namespace qv::accounts
