/*
 * Finds the live tasks that refer to a state or a tag, sorted by id, and publishes a given list of
 * tasks one by one.
 */
#include "spaces/touched_tasks.h"

#include "storage/column_values.h"
#include "tasks/task_live.h"

namespace qv::spaces {

Result<std::vector<std::string>> tasks_in_state(storage::Database& db, const std::string& state_id) {
    return storage::first_column(db, "SELECT id FROM tasks WHERE state_id = ?1 AND deleted_at IS NULL ORDER BY id", state_id);
}

Result<std::vector<std::string>> tasks_with_tag(storage::Database& db, const std::string& tag_id) {
    // One query covers both ways of carrying a tag, so a task with it as sprint_id and in
    // task_tags is listed once.
    return storage::first_column(db,
                  "SELECT id FROM tasks WHERE deleted_at IS NULL AND (sprint_id = ?1 OR id IN "
                  "(SELECT task_id FROM task_tags WHERE tag_id = ?1)) ORDER BY id",
                  tag_id);
}

void publish_tasks(live::Bus& bus, storage::Database& db, const std::vector<std::string>& task_ids) {
    for (const auto& id : task_ids) tasks::publish_task(bus, db, id);
}

}  // namespace qv::spaces
