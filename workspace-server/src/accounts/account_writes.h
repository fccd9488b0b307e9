#pragma once
// Writes shared by several account operations: teams, activation, single-use tokens, and the
// live-update events that follow a change of a user or team.
// Threading: each call uses the Database it is given, inside the caller's transaction.

#include <cstdint>
#include <string>

#include "live/bus.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::accounts {

Result<std::string> create_team(storage::Database& db, const std::string& owner_id, const std::string& name);
// An inactive membership is an open invitation; adding never demotes an active member.
Status add_member(storage::Database& db, const std::string& team_id, const std::string& user_id, bool active);
// Marks the account verified and gives it a current team (a new one when it has none).
Status activate_account(storage::Database& db, const std::string& user_id);

// Single-use tokens kept as digests. Issuing one retires the user's earlier ones of that purpose.
Status issue_account_token(storage::Database& db, const std::string& user_id, const std::string& purpose,
                           const std::string& token, std::int64_t lifetime_seconds);
enum class TokenUse { accepted, refused };
// Consumes a matching, unexpired, unused token; a wrong code counts an attempt against the
// user's live code, which dies after kMaxCodeAttempts.
TokenUse use_account_token(storage::Database& db, const std::string& user_id, const std::string& purpose,
                           const std::string& token);
inline constexpr int kMaxCodeAttempts = 5;
// The user behind an unused, unexpired token of `purpose` (without consuming it).
std::string token_owner(storage::Database& db, const std::string& purpose, const std::string& token);

// Live updates: the user on subUser of each of their teams; the team on subTeam.
void publish_user(live::Bus& bus, storage::Database& db, const std::string& user_id);
void publish_team(live::Bus& bus, storage::Database& db, const std::string& team_id, const std::string& also_user = "");

}  // namespace qv::accounts
