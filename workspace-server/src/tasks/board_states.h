#pragma once
// The states of a space's board as tasks need them: the default state of a new task, the
// finishing state whose entry completes a task, and finding a state by name on a move.
// Threading: each call uses the Database it is given.

#include <string>
#include <string_view>

#include "storage/database.h"

namespace qv::tasks {

// "completed", "complete", "done", "finished" or "closed", trimmed and in any case.
bool is_done_name(std::string_view name);
// Among the space's states by position: the first with a finishing name, else the last.
std::string done_state(storage::Database& db, const std::string& project_id);
// The state named backlog, else the first with icon 1, else the first; empty without states.
std::string default_state(storage::Database& db, const std::string& project_id);
// The state of `project_id` with the same name (trimmed, any case) as `state_id`, or empty.
std::string same_named_state(storage::Database& db, const std::string& state_id, const std::string& project_id);
bool state_in_space(storage::Database& db, const std::string& state_id, const std::string& project_id);

}  // namespace qv::tasks
