/*
 * Writes teams, memberships, account activation and single-use tokens, and announces changed users
 * and teams on the bus. Activation can run through create_team and add_member down to the personal
 * space, so one call may touch several tables. No function here opens a transaction, so those
 * steps stand or fall together only inside the caller's. The publish functions read the database
 * again for the record and its audience, so they must run after the change they announce.
 */
#include "accounts/account_writes.h"

#include "accounts/access_token.h"
#include "accounts/crypto.h"
#include "accounts/records.h"
#include "app/secrets.h"
#include "spaces/spaces.h"

namespace qv::accounts {
namespace {
// An SQL expression, not a value: it is spliced into the statements and SQLite evaluates it when
// they run. The text has a fixed width in UTC, so it sorts in time order.
constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";
}

Result<std::string> create_team(storage::Database& db, const std::string& owner_id, const std::string& name) {
    std::string id = app::new_server_id();
    auto insert = db.prepare(std::string("INSERT INTO teams (id, name, owner_id, created_at) VALUES (?1, ?2, ?3, ") + kNow + ")");
    if (!insert) return Error{insert.error()};
    if (auto s = insert->bind(1, id).bind(2, name).bind(3, owner_id).run(); !s) return Error{s.error()};
    // The owner's row gets the role 'member' like the others; ownership is held in teams.owner_id.
    // Joining as active also creates the owner's personal space.
    if (auto s = add_member(db, id, owner_id, true); !s) return Error{s.error()};
    return id;
}

Status add_member(storage::Database& db, const std::string& team_id, const std::string& user_id, bool active) {
    // MAX lets a membership only rise: an active row (1) invited again (0) stays 1, and an
    // invitation (0) that is accepted (1) becomes 1. The role of an existing row is left alone.
    auto insert = db.prepare(
        "INSERT INTO team_members (team_id, user_id, role, active) VALUES (?1, ?2, 'member', ?3) "
        "ON CONFLICT (team_id, user_id) DO UPDATE SET active = MAX(active, excluded.active)");
    if (!insert) return Error{insert.error()};
    if (auto s = insert->bind(1, team_id).bind(2, user_id).bind(3, std::int64_t{active ? 1 : 0}).run(); !s) return s;
    // An open invitation owns nothing in the team yet; the personal space comes with accepting.
    return active ? spaces::ensure_personal_space(db, team_id, user_id) : ok_status();
}

Status activate_account(storage::Database& db, const std::string& user_id) {
    auto verify = db.prepare(std::string("UPDATE users SET verified = 1, updated_at = ") + kNow + " WHERE id = ?1");
    if (!verify) return Error{verify.error()};
    if (auto s = verify->bind(1, user_id).run(); !s) return s;
    // An UPDATE that matches no row still succeeds, so this lookup is what catches an unknown id.
    auto user = find_user(db, user_id);
    if (!user) return Error{"no such user"};
    // Makes activation repeatable: a user whose current team still counts them as active keeps it,
    // and no second team is made. A current team they are not active in is replaced below.
    if (!user->team_id.empty() && is_active_member(db, user->team_id, user_id)) return ok_status();
    auto teams = teams_of(db, user_id);
    std::string team;
    if (teams.empty()) {
        auto created = create_team(db, user_id, "My team");
        if (!created) return Error{created.error()};
        team = *created;
    } else {
        team = teams.front();
    }
    auto set = db.prepare("UPDATE users SET team_id = ?2 WHERE id = ?1");
    if (!set) return Error{set.error()};
    return set->bind(1, user_id).bind(2, team).run();
}

Status issue_account_token(storage::Database& db, const std::string& user_id, const std::string& purpose,
                           const std::string& token, std::int64_t lifetime_seconds) {
    // Must come before the insert, or the new token would be retired with the old ones. used_at
    // marks both spent and superseded tokens, so one column tells whether a token can still be
    // used.
    auto retire = db.prepare(std::string("UPDATE account_tokens SET used_at = ") + kNow +
                             " WHERE user_id = ?1 AND purpose = ?2 AND used_at IS NULL");
    if (!retire) return Error{retire.error()};
    if (auto s = retire->bind(1, user_id).bind(2, purpose).run(); !s) return s;
    auto insert = db.prepare("INSERT INTO account_tokens (token_hash, user_id, purpose, expires_at) VALUES (?1, ?2, ?3, ?4)");
    if (!insert) return Error{insert.error()};
    // The purpose is part of the digest, so the same code issued for two purposes gives two
    // different hashes and cannot be used for the other one.
    return insert->bind(1, digest(purpose + ":" + token)).bind(2, user_id).bind(3, purpose).bind(4, unix_now() + lifetime_seconds).run();
}

// Looks tokens up by user rather than by digest, so that a wrong code can be counted against the
// live one. A database failure ends in refused.
TokenUse use_account_token(storage::Database& db, const std::string& user_id, const std::string& purpose,
                           const std::string& token) {
    auto live = db.prepare(
        "SELECT token_hash, attempts FROM account_tokens "
        "WHERE user_id = ?1 AND purpose = ?2 AND used_at IS NULL AND expires_at > ?3");
    if (!live) return TokenUse::refused;
    live->bind(1, user_id).bind(2, purpose).bind(3, unix_now());
    std::string wanted = digest(purpose + ":" + token);
    while (live->step()) {
        std::string hash = live->text(0);
        // Comes before the comparison, so a worn-out token refuses even the right code. With a
        // limit of 5, the fifth wrong code raises attempts from 4 to 5 and the sixth try is
        // skipped.
        if (live->integer(1) >= kMaxCodeAttempts) continue;
        if (hash == wanted) {
            auto use = db.prepare(std::string("UPDATE account_tokens SET used_at = ") + kNow + " WHERE token_hash = ?1");
            // Accepted only once the token is recorded as used; if that write fails, the answer is
            // refused.
            return use && use->bind(1, hash).run() ? TokenUse::accepted : TokenUse::refused;
        }
        // The count lives in the caller's transaction: a caller that rolls back when the code is
        // refused loses it, and the limit would never be reached.
        auto miss = db.prepare("UPDATE account_tokens SET attempts = attempts + 1 WHERE token_hash = ?1");
        if (miss) (void)miss->bind(1, hash).run();
    }
    return TokenUse::refused;
}

// Finds the user from the token alone, for callers that do not know the user yet. No match and a
// failed query both give an empty string.
std::string token_owner(storage::Database& db, const std::string& purpose, const std::string& token) {
    auto q = db.prepare(
        "SELECT user_id FROM account_tokens WHERE token_hash = ?1 AND purpose = ?2 AND used_at IS NULL AND expires_at > ?3");
    return q && q->bind(1, digest(purpose + ":" + token)).bind(2, purpose).bind(3, unix_now()).step() ? q->text(0)
                                                                                                       : std::string();
}

void publish_user(live::Bus& bus, storage::Database& db, const std::string& user_id) {
    // Not filtered by active, so teams where the user is only invited get an event too; the
    // audience below is still limited to active members.
    auto q = db.prepare("SELECT team_id FROM team_members WHERE user_id = ?1");
    if (!q) return;
    q->bind(1, user_id);
    std::vector<std::string> teams;
    while (q->step()) teams.push_back(q->text(0));
    // One event for each team, because the record is built for a given team. A team without a
    // record is skipped and the others still go out.
    for (const auto& team : teams) {
        auto record = user_record(db, user_id, team);
        if (!record) continue;
        // Who may receive it is settled here: deliveries run on the bus's thread, without the store.
        nlohmann::json audience = nlohmann::json::array();
        for (const auto& id : member_ids(db, team)) {
            if (is_active_member(db, team, id)) audience.push_back(id);
        }
        (*record)["_audience"] = std::move(audience);
        bus.publish("subUser", *record);
    }
}

void publish_team(live::Bus& bus, storage::Database& db, const std::string& team_id, const std::string& also_user) {
    auto record = team_record(db, team_id);
    if (!record) return;
    nlohmann::json audience = member_ids(db, team_id);
    // Adds someone who may not be in the member list. With no membership they stay in _audience
    // but appear in neither _active nor _pending.
    if (!also_user.empty()) audience.push_back(also_user);
    // What each addressee may see is settled here: deliveries run on the bus's thread, without
    // the store. Active members get the record; invitees their own entry of an outsider's view.
    nlohmann::json active = nlohmann::json::array();
    // Keyed by user id, so that each invitee's own view can be picked out at delivery.
    nlohmann::json pending = nlohmann::json::object();
    for (const auto& id : audience) {
        std::string user = id.get<std::string>();
        if (is_active_member(db, team_id, user)) active.push_back(user);
        else if (is_pending_member(db, team_id, user)) pending[user] = outsider_view(*record, db, user);
    }
    (*record)["_audience"] = std::move(audience);
    (*record)["_active"] = std::move(active);
    (*record)["_pending"] = std::move(pending);
    bus.publish("subTeam", *record);
}

}  // namespace qv::accounts
