/*
 * Gates changes to a task: a missing or deleted task is refused first, then space_for_viewer
 * checks the viewer against the space the task is in.
 */
#include "tasks/task_access.h"

#include "accounts/names.h"
#include "tasks/space_access.h"
#include "tasks/task_support.h"

namespace qv::tasks {

Result<TaskRow> task_for_viewer(storage::Database& db, const std::string& task_id, const std::string& user_id) {
    auto row = find_task(db, task_id);
    if (!row || row->deleted) return refusal("Task not found");
    if (!space_for_viewer(db, row->project_id, user_id)) return refusal(accounts::kNotAllowed);
    return *row;
}

}  // namespace qv::tasks
