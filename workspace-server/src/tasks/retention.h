#pragma once
// Deleted tasks are kept 30 days (restorable from the recently-deleted list), then purged
// with everything that hangs off them.
// Threading: each call uses the Database it is given, inside the caller's transaction.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "storage/database.h"
#include "util/result.h"

namespace qv::tasks {

inline constexpr std::int64_t kRetentionMs = 30LL * 86'400'000;

// Removes tasks deleted more than 30 days ago.
Status purge_expired_tasks(storage::Database& db);
// The user's deleted tasks still kept, as DeletedItem records, newest first, in their team.
nlohmann::json deleted_task_items(storage::Database& db, const std::string& user_id, const std::string& team_id);

}  // namespace qv::tasks
