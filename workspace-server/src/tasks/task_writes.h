#pragma once
// The checked pieces every task write is made of. Each runs inside the caller's transaction
// and returns a refusal (see task_support.h) when the input breaks a rule, so the whole
// write rolls back:
// - assignees are members of the task's space and always follow it;
// - lists, tags and parents belong to the task's space; a parent never forms a cycle;
// - codes are a per-space sequence taken in the writing transaction;
// - entering the finishing state stamps completedAt (leaving clears it) and, for a repeating
//   task, creates its next occurrence once and only once.
// Threading: each call uses the Database it is given, inside one write transaction.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/database.h"
#include "util/result.h"

namespace qv::tasks {

Result<std::string> allocate_code(storage::Database& db, const std::string& project_id);

// Scalar fields present in `args` (an explicit null clears): name, color, logo, cover,
// priority, deadline, positions, length, repetition, and on create yjsState and isTemplate.
Status apply_fields(storage::Database& db, const std::string& task_id, const nlohmann::json& args, bool creating);

Status set_assignees(storage::Database& db, const std::string& task_id, const std::string& project_id,
                     const std::vector<std::string>& users);
Status set_tags(storage::Database& db, const std::string& task_id, const std::string& project_id,
                const std::vector<std::string>& tags);
Status set_files(storage::Database& db, const std::string& task_id, const std::string& project_id,
                 const std::vector<std::string>& files);
Status set_sprint(storage::Database& db, const std::string& task_id, const std::string& project_id,
                  const std::string& sprint_id);
// Sets the parent (empty clears it) and places the task after its new siblings.
Status set_parent(storage::Database& db, const std::string& task_id, const std::string& project_id,
                  const std::string& parent_id);
Status add_follower(storage::Database& db, const std::string& task_id, const std::string& user_id);
Status touch(storage::Database& db, const std::string& task_id);

// Stamps or clears completedAt for a move between non-finishing and finishing states and
// creates the next occurrence of a repeating task; ids of created tasks go to `created`.
Status apply_completion(storage::Database& db, const std::string& task_id, bool was_done, bool is_done,
                        std::vector<std::string>& created);

}  // namespace qv::tasks
