/*
 * Fills a database that has no users with a demo team, two accounts, and sample spaces and tasks,
 * then returns both plain-text passwords to the caller. The ids are generated up front because the
 * team, user and membership rows refer to one another. Everything is written in one transaction
 * driven by a single running status, so a failed step skips the later ones and rolls back the
 * earlier ones.
 */
#include "app/demo_workspace.h"

#include <sodium.h>

#include "accounts/crypto.h"
#include "app/secrets.h"
#include "spaces/spaces.h"
#include "tasks/tasks.h"

namespace qv::app {
namespace {

// SQL text, not a value: it is spliced into the statements, since a bound parameter would be
// stored as the literal words instead of being evaluated.
constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// 16 characters from an alphabet without look-alikes (no 0/O, 1/l/I).
std::string generate_password() {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string password;
    for (int i = 0; i < 16; ++i) {
        // sizeof counts the terminating NUL, so 57 - 1 = 56 keeps the index within 0 to 55.
        // randombytes_uniform picks without the bias a plain modulo would add.
        password.push_back(kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)]);
    }
    return password;
}

// Expects the caller's open transaction and leaves the rollback to it. The password is hashed
// first, so a hashing failure returns before any SQL runs.
Status insert_user(storage::Database& db, const std::string& id, const std::string& email, const char* first,
                   const char* last, const std::string& password, const std::string& team_id) {
    auto hash = accounts::hash_password(password);
    if (!hash) {
        return Error{hash.error()};
    }
    auto insert = db.prepare(std::string("INSERT INTO users (id, email, name, firstname, lastname, password_hash, team_id, "
                                         "verified, logged, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, 1, ") + kNow + ")");
    if (!insert) {
        return Error{insert.error()};
    }
    return insert->bind(1, id).bind(2, email).bind(3, std::string(first) + " " + last).bind(4, first).bind(5, last)
        .bind(6, *hash).bind(7, team_id).run();
}

}  // namespace

Result<std::optional<DemoCredentials>> seed_demo_workspace(storage::Database& db) {
    auto count = db.prepare("SELECT COUNT(*) FROM users");
    if (!count) {
        return Error{count.error()};
    }
    if (count->step() && count->integer(0) > 0) {
        return std::optional<DemoCredentials>{};
    }

    DemoCredentials credentials{"demo@quorvane.local", generate_password(), "teammate@quorvane.local", generate_password()};
    std::string team_id = new_server_id();
    std::string user_id = new_server_id();
    std::string teammate_id = new_server_id();
    if (auto s = db.exec_script("BEGIN IMMEDIATE"); !s) {
        return Error{s.error()};
    }
    auto insert_team = db.prepare(std::string("INSERT INTO teams (id, name, owner_id, created_at) VALUES (?1, ?2, ?3, ") + kNow + ")");
    auto insert_member = db.prepare("INSERT INTO team_members (team_id, user_id, role, active) VALUES (?1, ?2, ?3, 1)");
    // Stays in place when either prepare failed, which sends control to the rollback below.
    Status s = Error{"cannot prepare demo statements"};
    if (insert_team && insert_member) {
        s = insert_team->bind(1, team_id).bind(2, "Demo team").bind(3, user_id).run();
        if (s) s = insert_user(db, user_id, credentials.email, "Demo", "User", credentials.password, team_id);
        if (s) s = insert_user(db, teammate_id, credentials.teammate_email, "Demo", "Teammate", credentials.teammate_password, team_id);
        if (s) s = insert_member->bind(1, team_id).bind(2, user_id).bind(3, "owner").run();
        if (s) {
            // SQLite needs a statement that has already run to be reset before it takes new
            // bindings.
            insert_member->reset();
            s = insert_member->bind(1, team_id).bind(2, teammate_id).bind(3, "member").run();
        }
        if (s) s = spaces::seed_demo_spaces(db, team_id, user_id, teammate_id);
        if (s) s = tasks::seed_demo_tasks(db, team_id);
    }
    if (!s) {
        (void)db.exec_script("ROLLBACK");
        return Error{"cannot create the demo workspace: " + s.error()};
    }
    if (auto c = db.exec_script("COMMIT"); !c) {
        return Error{c.error()};
    }
    // Reached only after COMMIT, so the caller never shows passwords for accounts that were not
    // stored.
    return std::optional<DemoCredentials>{std::move(credentials)};
}

}  // namespace qv::app
