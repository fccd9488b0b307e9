/*
 * Turns an identity proven by a provider into a local account, then applies the invitation that
 * came with it. provider_sign_in makes its refusals before its first write, then updates or
 * inserts the user, retires completion links, activates the account and calls honour_invitation
 * last. An invitation that does not apply is passed over, while a failing write ends the sign-in
 * with an Error. Earlier writes are not undone here, so the caller must roll back its transaction
 * on an Error.
 */
#include "accounts/provider_sign_in.h"

#include "accounts/account_writes.h"
#include "accounts/records.h"
#include "app/secrets.h"
#include "spaces/access.h"
#include "spaces/space_writes.h"

namespace qv::accounts {
namespace {
// An SQL expression, spliced into the statement text because a bound parameter would be stored as
// this literal string.
constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// "undefined" and "null" as text are what JavaScript yields when a missing value is turned into a
// string; they count as absent.
std::string field(const nlohmann::json& fields, const char* name) {
    auto it = fields.find(name);
    if (it == fields.end() || !it->is_string()) return {};
    std::string value = it->get<std::string>();
    return value == "undefined" || value == "null" ? std::string() : value;
}

Status set_current_team(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    auto set = db.prepare("UPDATE users SET team_id = ?2 WHERE id = ?1");
    if (!set) return Error{set.error()};
    return set->bind(1, user_id).bind(2, team_id).run();
}

// Whether the person may enter the team: an active member, or invited to it, in which case
// following the team's invitation is their acceptance.
Result<bool> admitted(storage::Database& db, const std::string& team_id, const std::string& user_id) {
    // False means not admitted, which callers pass over; an Error means the database failed, and
    // they must stop. An active member returns before any write.
    if (is_active_member(db, team_id, user_id)) return true;
    if (!is_pending_member(db, team_id, user_id)) return false;
    if (auto s = add_member(db, team_id, user_id, true); !s) return Error{s.error()};
    return true;
}

}  // namespace

Invitation invitation_from(const nlohmann::json& fields) {
    if (!fields.is_object()) return {};
    return {field(fields, "project"), field(fields, "invited"), field(fields, "updated")};
}

// The two parts run independently, and the space's team is written second, so it wins. If the
// inviter's team is A and the space belongs to B, a person admitted to both ends with B as current
// team but remains a member of A. If the space cannot be joined, A stays current and the result is
// empty.
Result<std::string> honour_invitation(storage::Database& db, const std::string& user_id, const Invitation& invitation) {
    if (!invitation.invited.empty()) {
        // The inviting user's current team, when this person was invited into it.
        auto inviter = find_user(db, invitation.invited);
        // The inviter's stored current team is not enough by itself: they must still be an active
        // member of it to bring anyone in.
        if (inviter && !inviter->deleted && !inviter->team_id.empty() && is_active_member(db, inviter->team_id, invitation.invited)) {
            auto in = admitted(db, inviter->team_id, user_id);
            if (!in) return Error{in.error()};
            if (*in) {
                if (auto s = set_current_team(db, user_id, inviter->team_id); !s) return Error{s.error()};
            }
        }
    }
    if (invitation.project.empty()) return std::string();
    auto space = spaces::find_space(db, invitation.project);
    if (!space || space->deleted || space->personal || space->is_template) return std::string();
    auto in = admitted(db, space->team_id, user_id);
    if (!in) return Error{in.error()};
    if (!*in) return std::string();
    if (auto s = set_current_team(db, user_id, space->team_id); !s) return Error{s.error()};
    if (auto s = spaces::add_space_member(db, space->id, space->team_id, user_id); !s) return Error{s.error()};
    // Follows add_space_member because an UPDATE needs the membership row to exist; with no
    // matching row it would succeed and change nothing.
    auto accept = db.prepare("UPDATE project_members SET is_auth = 1 WHERE project_id = ?1 AND user_id = ?2");
    if (!accept) return Error{accept.error()};
    if (auto s = accept->bind(1, space->id).bind(2, user_id).run(); !s) return Error{s.error()};
    return space->id;
}

Result<ProviderSignIn> provider_sign_in(storage::Database& db, const ProviderIdentity& identity, const Invitation& invitation) {
    // Tested before any write. When the token leads to no account, the sign-in goes on as if it
    // carried no link.
    if (!invitation.updated.empty()) {
        // The link of an account made in advance names an address; the provider proved another.
        std::string owner = token_owner(db, "complete", invitation.updated);
        auto made = owner.empty() ? std::nullopt : find_user(db, owner);
        if (made && made->email != identity.email) return Error{kInvitationMismatch};
    }
    ProviderSignIn result;
    auto user = find_user_by_email(db, identity.email);
    if (user) {
        // The stand-in signs in whoever types an address, so it may open only accounts nothing
        // else protects: its own, and accounts made in advance that nobody has claimed yet.
        if (identity.stand_in && (!user->password_hash.empty() || (user->login != "email" && user->login != identity.provider))) {
            return Error{kStandInRefused};
        }
        result.user_id = user->id;
        // Read from the row as fetched, before activation below, so an account made in advance
        // still counts as new on its first sign-in.
        result.is_new = !user->verified;
        // Whoever set a password on an address nobody had proved could otherwise sign in
        // with it once the provider marks the account verified.
        auto update = db.prepare(std::string(
            "UPDATE users SET password_hash = CASE WHEN verified = 1 THEN password_hash END, "
            "firstname = CASE WHEN firstname = '' THEN ?2 ELSE firstname END, "
            "lastname = CASE WHEN lastname IN ('', ' ') AND ?3 <> '' THEN ?3 ELSE lastname END, "
            "login = CASE WHEN verified = 1 AND password_hash IS NOT NULL THEN login ELSE ?4 END, updated_at = ") +
            kNow + " WHERE id = ?1");
        // SQLite evaluates each SET expression against the old row, so the login case still sees
        // the password the first case may drop. Verified with a password: both stay. Verified
        // without one: login becomes the provider. Unverified: the password goes and login becomes
        // the provider. Names are filled only where blank.
        if (!update) return Error{update.error()};
        if (auto s = update->bind(1, user->id).bind(2, identity.firstname).bind(3, identity.lastname).bind(4, identity.provider).run(); !s) {
            return Error{s.error()};
        }
    } else {
        result.user_id = app::new_server_id();
        result.is_new = true;
        auto insert = db.prepare(std::string("INSERT INTO users (id, email, firstname, lastname, login, verified, created_at) "
                                             "VALUES (?1, ?2, ?3, ?4, ?5, 1, ") + kNow + ")");
        if (!insert) return Error{insert.error()};
        // A missing last name is stored as a single space, which is why the update above treats '
        // ' as blank.
        if (auto s = insert->bind(1, result.user_id).bind(2, identity.email).bind(3, identity.firstname)
                         .bind(4, identity.lastname.empty() ? std::string(" ") : identity.lastname).bind(5, identity.provider).run();
            !s) {
            return Error{s.error()};
        }
    }
    // Covers each unused completion link of this user, not just the one in the invitation. Links
    // already used keep their original used_at, and a user just inserted simply matches nothing.
    auto retire = db.prepare(std::string("UPDATE account_tokens SET used_at = ") + kNow +
                             " WHERE user_id = ?1 AND purpose = 'complete' AND used_at IS NULL");
    if (!retire) return Error{retire.error()};
    if (auto s = retire->bind(1, result.user_id).run(); !s) return Error{s.error()};
    if (auto s = activate_account(db, result.user_id); !s) return Error{s.error()};
    // Runs after activation, so the team the invitation selects is the last one written as
    // current.
    auto joined = honour_invitation(db, result.user_id, invitation);
    if (!joined) return Error{joined.error()};
    result.joined_space = *joined;
    return result;
}

}  // namespace qv::accounts
