/*
 * Checks ID tokens signed by an outside provider and turns an accepted one into a
 * ProviderIdentity. A configuration starts from one of the two provider defaults, may be adjusted
 * by with_endpoints(), and is then fixed inside the provider object. verify() splits the token,
 * asks key() for the public key its header names, checks the signature, and only then reads the
 * claims. key() answers from a cache that calling threads share under a mutex, and refills it from
 * the provider's key document.
 */
#include "accounts/jwks_identity_provider.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "accounts/access_token.h"
#include "accounts/account_input.h"
#include "accounts/crypto.h"
#include "accounts/key_fetch.h"
#include "accounts/rs256.h"

namespace qv::accounts {
namespace {

// Tolerance for `iat` only, for a provider whose clock runs ahead of ours; `exp` gets no such
// allowance.
constexpr std::int64_t kClockSkewSeconds = 60;
constexpr auto kKeysKeptFor = std::chrono::hours(1);
constexpr auto kRefetchAtMostEvery = std::chrono::minutes(1);

// A claim that is missing or not a string comes back empty, and callers treat empty as absent: a
// numeric `sub` of 123 is refused just like no `sub` at all.
std::string text_claim(const nlohmann::json& claims, const char* name) {
    auto it = claims.find(name);
    return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An empty value matches nothing, even if the list holds an empty entry, so a token without `iss`
// cannot pass.
bool contains(const std::vector<std::string>& list, const std::string& value) {
    return !value.empty() && std::find(list.begin(), list.end(), value) != list.end();
}

// `aud` is one text or a list of them; one of this server's client ids must be among them.
bool audience_matches(const nlohmann::json& claims, const std::vector<std::string>& audiences) {
    auto aud = claims.find("aud");
    if (aud == claims.end()) return false;
    if (aud->is_string()) return contains(audiences, aud->get<std::string>());
    if (!aud->is_array()) return false;
    return std::any_of(aud->begin(), aud->end(), [&](const nlohmann::json& a) { return a.is_string() && contains(audiences, a.get<std::string>()); });
}

// Google sends a Boolean, Apple the text "true".
bool verified_address(const nlohmann::json& claims) {
    auto it = claims.find("email_verified");
    return it != claims.end() && (*it == true || *it == "true");
}

}  // namespace

// The comma added to the text flushes the last id, and empty pieces are dropped: "a, b,,c" gives
// a, b, c. Order is kept because the code flow uses the first id.
std::vector<std::string> client_ids_from(const std::string& text) {
    std::vector<std::string> ids;
    std::string current;
    for (char c : text + ",") {
        if (c == ',') {
            if (!current.empty()) ids.push_back(current);
            current.clear();
        } else if (c != ' ') {
            current.push_back(c);
        }
    }
    return ids;
}

// No client secret is set here, so runs_code_flow() stays false until with_endpoints() supplies
// one. With no client ids, audience_matches() refuses every token.
JwksProviderConfig google_provider_config(std::vector<std::string> client_ids, std::string jwks_url) {
    JwksProviderConfig config;
    config.name = "google";
    config.jwks_url = jwks_url.empty() ? "https://www.googleapis.com/oauth2/v3/certs" : std::move(jwks_url);
    config.issuers = {"https://accounts.google.com", "accounts.google.com"};
    config.audiences = std::move(client_ids);
    config.authorize_url = "https://accounts.google.com/o/oauth2/v2/auth";
    config.token_url = "https://oauth2.googleapis.com/token";
    return config;
}

JwksProviderConfig apple_provider_config(std::vector<std::string> client_ids, std::string jwks_url) {
    JwksProviderConfig config;
    config.name = "apple";
    config.jwks_url = jwks_url.empty() ? "https://appleid.apple.com/auth/keys" : std::move(jwks_url);
    config.issuers = {"https://appleid.apple.com"};
    config.audiences = std::move(client_ids);
    config.authorize_url = "https://appleid.apple.com/auth/authorize";
    config.token_url = "https://appleid.apple.com/auth/token";
    return config;
}

JwksProviderConfig with_endpoints(JwksProviderConfig config, const ProviderEndpoints& endpoints) {
    // The secret and the CA file are taken over even when empty; only the two addresses fall back
    // to the defaults.
    config.client_secret = endpoints.client_secret;
    if (!endpoints.authorize_url.empty()) config.authorize_url = endpoints.authorize_url;
    if (!endpoints.token_url.empty()) config.token_url = endpoints.token_url;
    config.ca_file = endpoints.ca_file;
    return config;
}

// The default fetch copies the CA path out of config_, not out of the parameter, which has been
// moved from by then. This relies on config_ being declared before fetch_.
JwksIdentityProvider::JwksIdentityProvider(JwksProviderConfig config, Fetch fetch)
    : config_(std::move(config)), fetch_(fetch ? std::move(fetch) : Fetch([ca_file = config_.ca_file](const std::string& url) {
                                               FetchOptions options;
                                               options.ca_file = ca_file;
                                               return fetch_document(url, options);
                                           })) {}

std::optional<JwksIdentityProvider::Key> JwksIdentityProvider::key(const std::string& kid) const {
    // Held during the download too, so threads that need a key at the same moment wait for one
    // fetch. The time is read after the lock is taken, so a waiting thread sees the new copy as
    // fresh.
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    auto known = keys_.find(kid);
    bool fresh = ever_fetched_ && now - fetched_ < kKeysKeptFor;
    if (known != keys_.end() && fresh) return known->second;
    // Unknown keys (the provider rotated) are looked up again, but not on every forged token.
    if (ever_fetched_ && now - fetched_ < kRefetchAtMostEvery) {
        return known == keys_.end() ? std::nullopt : std::optional<Key>(known->second);
    }
    auto document = fetch_(config_.jwks_url);
    // Stamped before the answer is looked at, so a failing provider is also asked at most once a
    // minute. With a fetch at second 0, an unknown key is refused at second 30 and looked up again
    // at second 70.
    fetched_ = now;
    ever_fetched_ = true;
    if (!document) return known == keys_.end() ? std::nullopt : std::optional<Key>(known->second);
    auto parsed = nlohmann::json::parse(*document, nullptr, false);
    if (!parsed.is_object() || !parsed["keys"].is_array()) return std::nullopt;
    // Cleared only once a well-formed document is in hand; a key the provider has withdrawn
    // disappears here.
    keys_.clear();
    for (const auto& jwk : parsed["keys"]) {
        if (!jwk.is_object() || text_claim(jwk, "kty") != "RSA" || text_claim(jwk, "kid").empty()) continue;
        // `use` and `alg` are optional in a JWK, so their absence is accepted, but a value that is
        // present must fit RS256 signing.
        if (jwk.contains("use") && text_claim(jwk, "use") != "sig") continue;
        if (jwk.contains("alg") && text_claim(jwk, "alg") != "RS256") continue;
        keys_[text_claim(jwk, "kid")] = Key{text_claim(jwk, "n"), text_claim(jwk, "e")};
    }
    auto found = keys_.find(kid);
    return found == keys_.end() ? std::nullopt : std::optional<Key>(found->second);
}

Result<ProviderIdentity> JwksIdentityProvider::verify(std::string_view id_token, std::string_view expected_nonce) const {
    auto first = id_token.find('.');
    auto second = first == std::string_view::npos ? first : id_token.find('.', first + 1);
    // Exactly two dots are required. In "a.b.c" they stand at 1 and 3; one dot or three is
    // refused.
    if (second == std::string_view::npos || id_token.find('.', second + 1) != std::string_view::npos) {
        return Error{kInvalidProviderToken};
    }
    auto header_text = base64url_decode(id_token.substr(0, first));
    auto header = header_text ? nlohmann::json::parse(*header_text, nullptr, false) : nlohmann::json();
    // The algorithm is fixed here, never taken from the token: RS256 with a published key.
    if (!header.is_object() || text_claim(header, "alg") != "RS256" || text_claim(header, "kid").empty()) {
        return Error{kInvalidProviderToken};
    }
    auto signature = base64url_decode(id_token.substr(second + 1));
    auto signing_key = key(text_claim(header, "kid"));
    // The signature covers the encoded text up to the second dot ("a.b" of "a.b.c"), not the
    // decoded JSON.
    if (!signature || !signing_key || !rs256_verify(signing_key->n, signing_key->e, id_token.substr(0, second), *signature)) {
        return Error{kInvalidProviderToken};
    }
    auto payload = base64url_decode(id_token.substr(first + 1, second - first - 1));
    auto claims = payload ? nlohmann::json::parse(*payload, nullptr, false) : nlohmann::json();
    // is_object() must come first, because indexing any other kind of JSON value by name can
    // throw.
    if (!claims.is_object() || !contains(config_.issuers, text_claim(claims, "iss")) || !audience_matches(claims, config_.audiences) ||
        !claims["exp"].is_number_integer() || !claims["iat"].is_number_integer() || !verified_address(claims) ||
        !nonce_matches(text_claim(claims, "nonce"), expected_nonce)) {
        return Error{kInvalidProviderToken};
    }
    std::int64_t now = unix_now();
    // With now at 1000, an `exp` of 1000 is expired and 1001 still holds; an `iat` of 1060 passes
    // and 1061 does not.
    if (claims["exp"].get<std::int64_t>() <= now || claims["iat"].get<std::int64_t>() > now + kClockSkewSeconds) {
        return Error{"Sign-in token expired"};
    }
    // The provider name comes from the configuration, not from the token. Names may stay empty,
    // while subject and address are required below.
    ProviderIdentity identity{config_.name, text_claim(claims, "sub"), normalize_email(text_claim(claims, "email")),
                              text_claim(claims, "given_name"), text_claim(claims, "family_name")};
    if (identity.subject.empty() || !valid_email(identity.email)) return Error{kInvalidProviderToken};
    return identity;
}

}  // namespace qv::accounts
