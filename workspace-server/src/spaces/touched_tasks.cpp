#include "spaces/touched_tasks.h"

#include "tasks/task_live.h"

namespace qv::spaces {
namespace {

Result<std::vector<std::string>> ids_of(storage::Database& db, const char* sql, const std::string& bound) {
    auto q = db.prepare(sql);
    if (!q) return Error{q.error()};
    q->bind(1, bound);
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    if (!q->error().empty()) return Error{q->error()};
    return ids;
}

}  // namespace

Result<std::vector<std::string>> tasks_in_state(storage::Database& db, const std::string& state_id) {
    return ids_of(db, "SELECT id FROM tasks WHERE state_id = ?1 AND deleted_at IS NULL ORDER BY id", state_id);
}

Result<std::vector<std::string>> tasks_with_tag(storage::Database& db, const std::string& tag_id) {
    return ids_of(db,
                  "SELECT id FROM tasks WHERE deleted_at IS NULL AND (sprint_id = ?1 OR id IN "
                  "(SELECT task_id FROM task_tags WHERE tag_id = ?1)) ORDER BY id",
                  tag_id);
}

void publish_tasks(live::Bus& bus, storage::Database& db, const std::vector<std::string>& task_ids) {
    for (const auto& id : task_ids) tasks::publish_task(bus, db, id);
}

}  // namespace qv::spaces
