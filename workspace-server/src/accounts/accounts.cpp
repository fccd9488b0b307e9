/*
 * Keeps sign-in sessions as families of refresh tokens, and issues the access tokens and cookies
 * that go with them. start_session opens a family with its first refresh token, renew spends a
 * token and adds its successor to the same family, and the end functions revoke whole families.
 * The database holds refresh tokens only as digests. renew and end_session run their own
 * transaction and publish the ending after it; start_session and end_all_sessions work on the
 * caller's database, and announcing the ended families is left to the caller. The class also owns
 * the identity providers and finds them by name.
 */
#include "accounts/accounts.h"

#include <sodium.h>

#include <cstdlib>

#include "accounts/access_token.h"
#include "accounts/cookies.h"
#include "accounts/crypto.h"
#include "accounts/names.h"
#include "accounts/session_events.h"
#include "app/secrets.h"

namespace qv::accounts {
namespace {
// The stamps written with this are only tested for NULL here; expiry and grace are reckoned in
// unix seconds.
constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// `parent_hash` is the digest of the token this one replaces (empty for a new session).
Status add_refresh(storage::Database& db, const std::string& family, const std::string& refresh, std::int64_t expires,
                   const std::string& parent_hash = "") {
    // NULLIF stores a missing parent as NULL, so the first token of a family never matches a
    // search by parent_hash.
    auto insert = db.prepare("INSERT INTO refresh_tokens (token_hash, family_id, expires_at, parent_hash) VALUES (?1, ?2, ?3, NULLIF(?4, ''))");
    if (!insert) return Error{insert.error()};
    return insert->bind(1, digest(refresh)).bind(2, family).bind(3, expires).bind(4, parent_hash).run();
}

// A spent token presented again is forgiven only while it is the one just replaced: moments
// after its use, and before anything issued in its place has been used in turn.
bool previous_within_grace(storage::Database& db, const std::string& hash, std::int64_t used_unix) {
    // A time of 0 means that none was recorded, and gets no grace. A gap of exactly
    // kRefreshGraceSeconds still passes.
    if (used_unix <= 0 || unix_now() - used_unix > kRefreshGraceSeconds) return false;
    // Say A was replaced by B, and a retry of A produced C. Both have A as parent, so as soon as B
    // or C is used, A is no longer forgiven. A failed prepare also means no grace.
    auto later = db.prepare("SELECT 1 FROM refresh_tokens WHERE parent_hash = ?1 AND used_at IS NOT NULL");
    return later && !later->bind(1, hash).step();
}

Status revoke_family(storage::Database& db, const std::string& family) {
    // The NULL test keeps the time of the first revocation; revoking again changes nothing and
    // still succeeds.
    auto revoke = db.prepare(std::string("UPDATE session_families SET revoked_at = ") + kNow +
                             " WHERE id = ?1 AND revoked_at IS NULL");
    if (!revoke) return Error{revoke.error()};
    return revoke->bind(1, family).run();
}
}  // namespace

// throttle_ and passwords_ read config_, not the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so config_ must stay declared before
// them.
Accounts::Accounts(AccountsConfig config, storage::Store* store, live::Bus* bus)
    : config_(std::move(config)),
      store_(store),
      bus_(bus),
      throttle_(std::make_unique<AuthThrottle>(config_.throttle)),
      passwords_(std::make_unique<PasswordWork>(config_.password_threads, config_.password_waiting)) {
    // Idempotent; makes the random source and hashing ready before the first request.
    if (sodium_init() < 0) {
        std::abort();  // no secure random source: nothing here could be trusted
    }
    if (config_.local_identity_providers) {
        for (const char* name : {"google", "apple"}) {
            local_providers_.emplace(name, std::make_unique<LocalIdentityProvider>(name, config_.session_key));
        }
    }
    for (const auto& provider : config_.identity_providers) {
        providers_.emplace(provider.name, std::make_unique<JwksIdentityProvider>(provider));
    }
}

// The pointer belongs to this object's map and must not be deleted or outlive it; null means that
// no such provider is set up.
const LocalIdentityProvider* Accounts::local_provider(std::string_view name) const {
    auto it = local_providers_.find(name);
    return it == local_providers_.end() ? nullptr : it->second.get();
}

const JwksIdentityProvider* Accounts::configured_provider(std::string_view name) const {
    auto it = providers_.find(name);
    return it == providers_.end() ? nullptr : it->second.get();
}

// A configured provider wins over a local one of the same name, so switching the local ones on
// does not replace a real "google".
const IdentityProvider* Accounts::identity_provider(std::string_view name) const {
    auto real = providers_.find(name);
    if (real != providers_.end()) return real->second.get();
    return local_provider(name);
}

// Sets the secure flag of the cookies from the public address: a browser would not keep a Secure
// cookie received over plain http on an ordinary host.
bool Accounts::secure() const { return config_.web_url.starts_with("https://"); }

std::string Accounts::access_token(const std::string& session_id, const std::string& user_id, const std::string& team_id) const {
    // The claims are filled by position, in the order user, team, expiry, session, which is not
    // the order of this method's parameters.
    return issue_access_token(config_.session_key, {user_id, team_id, unix_now() + config_.access_seconds, session_id});
}

Result<SessionTokens> Accounts::start_session(storage::Database& db, const std::string& user_id, const std::string& team_id) const {
    std::string family = app::new_server_id();
    auto insert = db.prepare(std::string("INSERT INTO session_families (id, user_id, created_at) VALUES (?1, ?2, ") + kNow + ")");
    if (!insert) return Error{insert.error()};
    if (auto s = insert->bind(1, family).bind(2, user_id).run(); !s) return Error{s.error()};
    SessionTokens tokens{access_token(family, user_id, team_id), random_token()};
    // Only the digest is stored, so the returned tokens are the one chance to hand the refresh
    // token to the client.
    if (auto s = add_refresh(db, family, tokens.refresh, unix_now() + config_.refresh_seconds); !s) return Error{s.error()};
    return tokens;
}

Result<std::pair<std::string, SessionTokens>> Accounts::renew(const std::string& refresh) const {
    std::string user_id;
    std::string team_id;
    // A refused token is reported through this variable while the transaction itself returns ok.
    // Returning an error instead would undo the revocation made for a reused token.
    std::string failure;
    std::string revoked;
    SessionTokens tokens;
    auto status = store_->transaction([&](storage::Database& db) -> Status {
        auto find = db.prepare(
            "SELECT r.family_id, r.expires_at, r.used_at IS NOT NULL, f.revoked_at IS NOT NULL, f.user_id, "
            "COALESCE(u.team_id, ''), u.deleted_at IS NOT NULL, COALESCE(r.used_unix, 0) "
            "FROM refresh_tokens r JOIN session_families f ON f.id = r.family_id JOIN users u ON u.id = f.user_id "
            "WHERE r.token_hash = ?1");
        if (!find) return Error{find.error()};
        const std::string hash = digest(refresh);
        find->bind(1, hash);
        if (!find->step()) {
            failure = kInvalidRefresh;
            return ok_status();
        }
        std::string family = find->text(0);
        // Ended means that the family is revoked, the token has expired (its expiry second
        // included) or the user is deleted.
        bool ended = find->integer(3) != 0 || find->integer(1) <= unix_now() || find->integer(6) != 0;
        bool used = find->integer(2) != 0;
        // Tested before `ended`, so a spent token past its grace revokes the family even if it has
        // expired as well. An unspent expired token is just refused.
        if (used && !previous_within_grace(db, hash, find->integer(7))) {
            // A used token presented again: someone holds a copy. End the family for everyone.
            failure = kInvalidRefresh;
            // Needed on this path only to address the event published after the transaction.
            user_id = find->text(4);
            revoked = family;
            return revoke_family(db, family);
        }
        if (ended) {
            failure = kInvalidRefresh;
            return ok_status();
        }
        user_id = find->text(4);
        team_id = find->text(5);
        // A forgiven retry leaves used_unix as it was, so the grace period runs from the first use
        // and repeated retries cannot stretch it.
        if (!used) {
            auto mark = db.prepare(std::string("UPDATE refresh_tokens SET used_at = ") + kNow + ", used_unix = ?2 WHERE token_hash = ?1");
            if (!mark) return Error{mark.error()};
            if (auto s = mark->bind(1, hash).bind(2, unix_now()).run(); !s) return s;
        }
        // Another tab renewing with the same token at once gets a pair of its own in the family.
        tokens = {access_token(family, user_id, team_id), random_token()};
        // The spent token becomes the parent of the new one; previous_within_grace relies on this
        // link to see whether a successor has been used.
        return add_refresh(db, family, tokens.refresh, unix_now() + config_.refresh_seconds, hash);
    });
    if (!status) return Error{status.error()};
    // Sent only after the transaction has succeeded, so clients never hear of an ending that was
    // not stored.
    if (!revoked.empty()) publish_sessions_ended(*bus_, user_id, {revoked});
    if (!failure.empty()) return Error{failure};
    return std::pair{user_id, tokens};
}

// Returns nothing: an unknown token or a database failure ends quietly, without an event. Any
// token of the family will do, even a spent one, since the lookup does not check its state.
void Accounts::end_session(const std::string& refresh) const {
    std::string family;
    std::string user_id;
    auto status = store_->transaction([&](storage::Database& db) -> Status {
        auto find = db.prepare(
            "SELECT r.family_id, f.user_id FROM refresh_tokens r JOIN session_families f ON f.id = r.family_id "
            "WHERE r.token_hash = ?1");
        if (!find) return Error{find.error()};
        find->bind(1, digest(refresh));
        if (!find->step()) return ok_status();
        family = find->text(0);
        user_id = find->text(1);
        return revoke_family(db, family);
    });
    if (status && !family.empty()) publish_sessions_ended(*bus_, user_id, {family});
}

Result<std::vector<std::string>> Accounts::end_all_sessions(storage::Database& db, const std::string& user_id,
                                                            const std::string& keep) const {
    // The ids are collected before any family is revoked, because revoking changes revoked_at, the
    // column this query filters on.
    std::vector<std::string> ended;
    // The family given in `keep` is left out, so a user can end the other sessions and stay signed
    // in to this one.
    auto live = db.prepare("SELECT id FROM session_families WHERE user_id = ?1 AND revoked_at IS NULL AND id <> ?2");
    if (!live) return Error{live.error()};
    live->bind(1, user_id).bind(2, keep);
    while (live->step()) ended.push_back(live->text(0));
    for (const auto& family : ended) {
        if (auto s = revoke_family(db, family); !s) return Error{s.error()};
    }
    // Nothing is published here, as the caller's transaction may still fail; the caller gets the
    // ids to announce once it is stored.
    return ended;
}

void Accounts::write_access_cookies(HttpExchange* exchange, const std::string& access, const nlohmann::json& user) const {
    // Without an exchange there is no response to put cookies on, so the call does nothing; the
    // other cookie methods do the same.
    if (exchange == nullptr) return;
    auto lifetime = static_cast<long>(config_.refresh_seconds);
    // The access cookies outlive the token inside them on purpose: an expired token makes the
    // client renew the session, a missing one sends it to the sign-in page.
    exchange->set_cookies.push_back(set_cookie(kAccessCookie, access, {true, secure(), lifetime}));
    exchange->set_cookies.push_back(set_cookie(kSocketTokenCookie, access, {false, secure(), lifetime}));
    // Encoded because JSON contains quotes and commas, which a cookie value may not hold.
    exchange->set_cookies.push_back(set_cookie(kUserCookie, uri_encode(user.dump()), {false, secure(), lifetime}));
}

void Accounts::write_session_cookies(HttpExchange* exchange, const SessionTokens& tokens, const nlohmann::json& user) const {
    if (exchange == nullptr) return;
    write_access_cookies(exchange, tokens.access, user);
    // Lasts as long as the stored refresh token, so cookie and database row run out together.
    exchange->set_cookies.push_back(
        set_cookie(kRefreshCookie, tokens.refresh, {true, secure(), static_cast<long>(config_.refresh_seconds)}));
}

void Accounts::clear_session_cookies(HttpExchange* exchange) const {
    if (exchange == nullptr) return;
    // Each cookie is overwritten with an empty value and a lifetime of 0, with the same flags it
    // was set with. A cookie added to the write methods needs its counterpart here, or it would
    // survive signing out.
    exchange->set_cookies.push_back(set_cookie(kAccessCookie, "", {true, secure(), 0}));
    exchange->set_cookies.push_back(set_cookie(kSocketTokenCookie, "", {false, secure(), 0}));
    exchange->set_cookies.push_back(set_cookie(kRefreshCookie, "", {true, secure(), 0}));
    clear_user_cookie(exchange);
}

void Accounts::clear_user_cookie(HttpExchange* exchange) const {
    if (exchange == nullptr) return;
    exchange->set_cookies.push_back(set_cookie(kUserCookie, "", {false, secure(), 0}));
}

}  // namespace qv::accounts
