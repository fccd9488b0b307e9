#pragma once
// The account service that resolvers reach through the request's services: its settings, the
// store and bus, and the session life cycle (start, rotate, end) with the cookies that carry it.
//
// Session design: an access token (see access_token.h) lives kAccessSeconds; a refresh token
// (random, stored as its SHA-256) belongs to a session family. Each renewal marks the presented
// refresh token used and issues a new one in the same family; presenting a used one again
// revokes the whole family, so a stolen and replayed token ends the session for both holders.
// One exception keeps two tabs that renew at the same moment signed in: the token just replaced,
// presented again within kRefreshGraceSeconds and before its successor was used, gets a fresh
// pair in the same family instead.
//
// Ownership: made once by the composition root; borrows the store and bus, which outlive it, and
// owns the password workers and the sign-in throttle.
// Threading: immutable after construction but for the throttle and the password workers, which
// are thread-safe; members may be called from any thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "accounts/auth_throttle.h"
#include "accounts/http_exchange.h"
#include "accounts/identity_provider.h"
#include "accounts/jwks_identity_provider.h"
#include "accounts/password_work.h"
#include "live/bus.h"
#include "storage/store.h"
#include "util/result.h"

namespace qv::accounts {

struct AccountsConfig {
    std::string session_key;
    std::string web_url;             // the web client's public address (links in mails, cookie Secure)
    std::filesystem::path data_dir;  // the outbox folder lives under it
    std::int64_t access_seconds = 15 * 60;
    std::int64_t refresh_seconds = 30L * 24 * 3600;
    // Google and Apple answered by the offline stand-in (development and tests).
    bool local_identity_providers = false;
    // Real providers whose ID tokens are checked against their published keys.
    std::vector<JwksProviderConfig> identity_providers{};
    ThrottleLimits throttle{};
    std::size_t password_threads = 2;
    // Password calls queued or running at once; keep it below the GraphQL workers so that some
    // are always free for other requests.
    std::size_t password_waiting = 4;
};

inline constexpr std::int64_t kRefreshGraceSeconds = 5;

struct SessionTokens {
    std::string access;
    std::string refresh;
};

class Accounts {
public:
    Accounts(AccountsConfig config, storage::Store* store, live::Bus* bus);

    [[nodiscard]] const AccountsConfig& config() const { return config_; }
    [[nodiscard]] storage::Store& store() const { return *store_; }
    [[nodiscard]] live::Bus& bus() const { return *bus_; }
    [[nodiscard]] AuthThrottle& throttle() const { return *throttle_; }
    [[nodiscard]] PasswordWork& passwords() const { return *passwords_; }

    // The verifier of "google" or "apple" ID tokens: the real provider when its client id is
    // configured, else the local stand-in when enabled; null when that sign-in is not configured.
    [[nodiscard]] const IdentityProvider* identity_provider(std::string_view name) const;
    // The provider when it is a real one (its client id configured); null otherwise.
    [[nodiscard]] const JwksIdentityProvider* configured_provider(std::string_view name) const;
    // The same provider when it is the local stand-in, which can also issue tokens.
    [[nodiscard]] const LocalIdentityProvider* local_provider(std::string_view name) const;

    // A new session family for the user, signed into `team_id`.
    Result<SessionTokens> start_session(storage::Database& db, const std::string& user_id, const std::string& team_id) const;
    // A fresh access token in the same family `session_id` (after a team switch).
    [[nodiscard]] std::string access_token(const std::string& session_id, const std::string& user_id,
                                           const std::string& team_id) const;
    // Rotates `refresh`; returns the user's id with the new tokens, or "Invalid refresh token".
    // A reused token revokes its family (committed even though the call fails, and announced).
    Result<std::pair<std::string, SessionTokens>> renew(const std::string& refresh) const;
    // Revokes the family of `refresh` and announces it; unknown tokens are ignored.
    void end_session(const std::string& refresh) const;
    // Revokes every family of the user but `keep` (password change, account removal) inside the
    // caller's transaction; returns the families revoked, to announce once it has committed
    // (see session_events.h).
    Result<std::vector<std::string>> end_all_sessions(storage::Database& db, const std::string& user_id,
                                                      const std::string& keep = "") const;

    // Set-Cookie values for a session (`user` JSON: id, email, teamId) or for its end.
    void write_session_cookies(HttpExchange* exchange, const SessionTokens& tokens, const nlohmann::json& user) const;
    void write_access_cookies(HttpExchange* exchange, const std::string& access, const nlohmann::json& user) const;
    void clear_session_cookies(HttpExchange* exchange) const;
    // Expires `user` only: after "No access token" or "Invalid refresh token", so the page
    // stops believing it is signed in and does not bounce between "/signin" and "/".
    void clear_user_cookie(HttpExchange* exchange) const;
    // Whether cookies carry Secure: the web client is served over https.
    [[nodiscard]] bool secure() const;

private:

    AccountsConfig config_;
    storage::Store* store_;
    live::Bus* bus_;
    std::map<std::string, std::unique_ptr<LocalIdentityProvider>, std::less<>> local_providers_;
    std::map<std::string, std::unique_ptr<JwksIdentityProvider>, std::less<>> providers_;
    std::unique_ptr<AuthThrottle> throttle_;
    std::unique_ptr<PasswordWork> passwords_;
};

}  // namespace qv::accounts
