#pragma once
// User and team records as the schema shapes them, read from the store, and the membership
// facts every access check rests on.
// Threading: each call uses the Database it is given (the caller's thread's connection).

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/database.h"

namespace qv::accounts {

struct UserRow {
    std::string id;
    std::string email;
    std::string team_id;  // current team; empty when none
    std::string password_hash;
    bool verified = false;
    bool deleted = false;
    std::string login;  // how the account signs in: "email" (password) or a provider's name
};

std::optional<UserRow> find_user_by_email(storage::Database& db, const std::string& email);
std::optional<UserRow> find_user(storage::Database& db, const std::string& id);

// The User record; `team_id` gives isAuth its meaning (an active member of that team).
std::optional<nlohmann::json> user_record(storage::Database& db, const std::string& user_id, const std::string& team_id);
std::optional<nlohmann::json> team_record(storage::Database& db, const std::string& team_id);

bool is_active_member(storage::Database& db, const std::string& team_id, const std::string& user_id);
bool is_member(storage::Database& db, const std::string& team_id, const std::string& user_id);
std::string team_author(storage::Database& db, const std::string& team_id);
std::vector<std::string> teams_of(storage::Database& db, const std::string& user_id);  // active memberships
std::vector<std::string> member_ids(storage::Database& db, const std::string& team_id);  // every membership

// A pending membership is an invitation the user has neither accepted nor declined: it grants
// nothing until accepted.
bool is_pending_member(storage::Database& db, const std::string& team_id, const std::string& user_id);
std::vector<std::string> pending_teams_of(storage::Database& db, const std::string& user_id);
// What someone who is not an active member may see of a team: enough to recognise it (name,
// logo), their own entry among `invited` while their invitation is open, and no members.
nlohmann::json outsider_view(const nlohmann::json& team, storage::Database& db, const std::string& viewer_id);

// The `user` cookie's content.
nlohmann::json cookie_user(const UserRow& user);

}  // namespace qv::accounts
