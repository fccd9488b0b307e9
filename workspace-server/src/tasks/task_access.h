#pragma once
// The task a viewer may change: alive, in a space of their current team they are a member of.
// Threading: each call uses the Database it is given.

#include <string>

#include "storage/database.h"
#include "tasks/task_record.h"
#include "util/result.h"

namespace qv::tasks {

// A refusal ("Task not found", "Not allowed") when the viewer may not reach the task.
Result<TaskRow> task_for_viewer(storage::Database& db, const std::string& task_id, const std::string& user_id);

}  // namespace qv::tasks
