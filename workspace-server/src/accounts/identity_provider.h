#pragma once
// Identity providers (Google, Apple): the one check every provider sign-in passes through,
// whether the browser came back from the provider's page or an app sent the provider's token to
// loginGoogle / loginApple. Only a token the provider's verifier accepts names a person; an
// address sent alongside it is never believed.
//
// The local provider is the offline stand-in used in development and tests: it issues its own
// short-lived ID tokens (JWT form, HS256 under a key derived from the session key) and accepts
// only those, for its own provider name.
//
// Ownership: Accounts owns the providers for its lifetime.
// Threading: immutable after construction; safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.h"

namespace qv::accounts {

struct ProviderIdentity {
    std::string provider;  // "google" or "apple"
    std::string subject;   // the provider's stable id of the person
    std::string email;     // proven by the provider
    std::string firstname;
    std::string lastname;
    // Vouched for by the local stand-in, which proves nothing about the address: such an
    // identity may only make new accounts and return to accounts the stand-in itself made.
    bool stand_in = false;
};

class IdentityProvider {
public:
    virtual ~IdentityProvider() = default;
    [[nodiscard]] virtual const std::string& name() const = 0;
    // The person a provider's ID token names, or an error when the token does not hold
    // (forged, expired, meant for another provider, or without a verified address). With an
    // `expected_nonce` (a browser flow this server started), the token must carry exactly that
    // nonce, so a token obtained for another flow cannot be replayed into this one; an app's
    // token (loginGoogle / loginApple) is checked without one.
    [[nodiscard]] virtual Result<ProviderIdentity> verify(std::string_view id_token, std::string_view expected_nonce = {}) const = 0;
};

class LocalIdentityProvider final : public IdentityProvider {
public:
    LocalIdentityProvider(std::string name, std::string_view session_key);
    [[nodiscard]] const std::string& name() const override { return name_; }
    [[nodiscard]] Result<ProviderIdentity> verify(std::string_view id_token, std::string_view expected_nonce = {}) const override;
    // An ID token for `identity`, valid from `issued_at` for `lifetime_seconds`, carrying `nonce`
    // when one is given.
    [[nodiscard]] std::string issue(const ProviderIdentity& identity, std::int64_t issued_at, std::int64_t lifetime_seconds,
                                    std::string_view nonce = {}) const;

private:
    std::string name_;
    std::string key_;
};

// True when `expected` is empty, or the claims' `nonce` is exactly `expected` (compared in
// constant time).
bool nonce_matches(const std::string& claimed, std::string_view expected);

inline constexpr const char* kLocalIssuer = "quorvane-local-provider";
inline constexpr const char* kInvalidProviderToken = "Invalid sign-in token";

}  // namespace qv::accounts
