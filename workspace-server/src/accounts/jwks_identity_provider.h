#pragma once
// Google and Apple ID tokens checked the standard way: an RS256 signature by one of the keys the
// provider publishes (its JWKS document, read when a token names a key not yet known and at most
// once a minute, kept for an hour), the expected issuer, this server's client id as audience, an
// unexpired token, and a verified address.
//
// Ownership: Accounts owns the providers. Threading: verify() may run on any thread; the key
// cache is guarded by a mutex, and a key document is read on the calling thread.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "accounts/identity_provider.h"

namespace qv::accounts {

struct JwksProviderConfig {
    std::string name;                  // "google" or "apple"
    std::string jwks_url;              // where the provider publishes its signing keys
    std::vector<std::string> issuers;  // accepted `iss` values
    std::vector<std::string> audiences;  // this server's client ids; `aud` must be one of them
    // The browser's authorization-code flow, run when a client secret is set: the first client id
    // is the one the flow uses. The secret is a setting only; it is sent to `token_url` alone and
    // never logged.
    std::string client_secret{};
    std::string authorize_url{};
    std::string token_url{};
    std::string ca_file{};  // PEM certificates trusted for the provider besides the system's store
};

// Client ids as a setting writes them: separated by commas, spaces ignored.
std::vector<std::string> client_ids_from(const std::string& text);

// The defaults of the two providers (addresses and issuers as they publish them).
JwksProviderConfig google_provider_config(std::vector<std::string> client_ids, std::string jwks_url = "");
JwksProviderConfig apple_provider_config(std::vector<std::string> client_ids, std::string jwks_url = "");

// What a setting may change of a provider's browser flow; empty addresses keep the defaults.
struct ProviderEndpoints {
    std::string client_secret;
    std::string authorize_url;
    std::string token_url;
    std::string ca_file;
};
JwksProviderConfig with_endpoints(JwksProviderConfig config, const ProviderEndpoints& endpoints);

class JwksIdentityProvider final : public IdentityProvider {
public:
    using Fetch = std::function<Result<std::string>(const std::string& url)>;
    // `fetch` reads the key document; the default reads it over HTTPS.
    explicit JwksIdentityProvider(JwksProviderConfig config, Fetch fetch = {});
    [[nodiscard]] const std::string& name() const override { return config_.name; }
    [[nodiscard]] Result<ProviderIdentity> verify(std::string_view id_token, std::string_view expected_nonce = {}) const override;
    [[nodiscard]] const JwksProviderConfig& config() const { return config_; }
    // True when the browser's sign-in runs this provider's own authorization-code flow.
    [[nodiscard]] bool runs_code_flow() const {
        return !config_.client_secret.empty() && !config_.audiences.empty() && !config_.authorize_url.empty() && !config_.token_url.empty();
    }

private:
    struct Key {
        std::string n;
        std::string e;
    };
    // The key `kid`, reading the document again when it is unknown or the copy is old.
    [[nodiscard]] std::optional<Key> key(const std::string& kid) const;

    JwksProviderConfig config_;
    Fetch fetch_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Key> keys_;
    mutable std::chrono::steady_clock::time_point fetched_{};
    mutable bool ever_fetched_ = false;
};

}  // namespace qv::accounts
