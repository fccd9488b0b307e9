#include "app/demo_workspace.h"

#include <sodium.h>

#include "app/secrets.h"

namespace qv::app {
namespace {

constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// 16 characters from an alphabet without look-alikes (no 0/O, 1/l/I).
std::string generate_password() {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string password;
    for (int i = 0; i < 16; ++i) {
        password.push_back(kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)]);
    }
    return password;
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

    DemoCredentials credentials{"demo@quorvane.local", generate_password()};
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, credentials.password.c_str(), credentials.password.size(),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return Error{"cannot hash the demo password (out of memory)"};
    }

    std::string team_id = new_server_id();
    std::string user_id = new_server_id();
    if (auto s = db.exec_script("BEGIN IMMEDIATE"); !s) {
        return Error{s.error()};
    }
    auto insert_team = db.prepare(std::string("INSERT INTO teams (id, name, owner_id, created_at) VALUES (?1, ?2, ?3, ") + kNow + ")");
    auto insert_user = db.prepare(std::string("INSERT INTO users (id, email, name, password_hash, team_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ") + kNow + ")");
    auto insert_member = db.prepare("INSERT INTO team_members (team_id, user_id, role) VALUES (?1, ?2, 'owner')");
    Status s = Error{"cannot prepare demo statements"};
    if (insert_team && insert_user && insert_member) {
        s = insert_team->bind(1, team_id).bind(2, "Demo team").bind(3, user_id).run();
        if (s) {
            s = insert_user->bind(1, user_id).bind(2, credentials.email).bind(3, "Demo User").bind(4, std::string_view(hash)).bind(5, team_id).run();
        }
        if (s) {
            s = insert_member->bind(1, team_id).bind(2, user_id).run();
        }
    }
    if (!s) {
        (void)db.exec_script("ROLLBACK");
        return Error{"cannot create the demo workspace: " + s.error()};
    }
    if (auto c = db.exec_script("COMMIT"); !c) {
        return Error{c.error()};
    }
    return std::optional<DemoCredentials>{std::move(credentials)};
}

}  // namespace qv::app
