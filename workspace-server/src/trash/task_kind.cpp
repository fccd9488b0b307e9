// Deleted tasks. A task deleted together with its subtasks comes back with them; a task whose
// parent is still deleted comes back as a top-level task, so no live task hangs off a deleted one.
#include <chrono>

#include "graphql/datetime.h"
#include "tasks/retention.h"
#include "tasks/task_live.h"
#include "trash/deleted_kind.h"

namespace qv::trash {
namespace {

nlohmann::json kept(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    return tasks::deleted_task_items(db, user_id, team_id);
}

// Walks down from the task through parent_id, taking only subtasks with the same deleted_at and
// the same project. If P and its child A were deleted at T2 and its child B earlier at T1,
// restoring P brings back P and A; B stays deleted, and the walk does not look below it. UNION
// drops ids already found, so a loop in parent_id still ends.
Result<std::vector<std::string>> restore(storage::Database& tx, const std::string& id) {
    auto deleted = tx.prepare("SELECT deleted_at FROM tasks WHERE id = ?1 AND deleted_at IS NOT NULL");
    if (!deleted) return Error{deleted.error()};
    if (!deleted->bind(1, id).step()) return Error{"task not deleted"};
    std::string deleted_at = deleted->text(0);
    // Subtasks deleted in the same step carry the same deletedAt.
    auto tree = tx.prepare(
        "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT t.id FROM tasks t JOIN tree ON t.parent_id = tree.id "
        "WHERE t.deleted_at = ?2 AND t.project_id = (SELECT project_id FROM tasks WHERE id = ?1)) SELECT id FROM tree");
    if (!tree) return Error{tree.error()};
    tree->bind(1, id).bind(2, deleted_at);
    std::vector<std::string> ids;
    while (tree->step()) ids.push_back(tree->text(0));
    // step() returns false on failure as well as at the end, so without this check a half-read
    // tree would be restored as if complete.
    if (!tree->error().empty()) return Error{tree->error()};
    auto now = graphql::format_iso8601(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    auto revive = tx.prepare("UPDATE tasks SET deleted_at = NULL, updated_at = ?2 WHERE id = ?1");
    if (!revive) return Error{revive.error()};
    for (const auto& task : ids) {
        // One prepared statement serves all ids and has to be reset before it is bound again.
        revive->reset();
        if (auto s = revive->bind(1, task).bind(2, now).run(); !s) return Error{s.error()};
    }
    // Only the task asked for can need detaching: the others were reached through a parent that
    // has just been revived with them. A parent that is alive is kept.
    auto detach = tx.prepare(
        "UPDATE tasks SET parent_id = NULL WHERE id = ?1 AND parent_id IN (SELECT id FROM tasks WHERE deleted_at IS NOT NULL)");
    if (!detach) return Error{detach.error()};
    if (auto s = detach->bind(1, id).run(); !s) return Error{s.error()};
    return ids;
}

Status purge(storage::Database& tx, const std::string& id) {
    // Subtasks are not purged with their parent; they lose parent_id and stay as records of their
    // own, deleted or not. References and dependent rows go before the task, whose own row is
    // removed only if it is marked deleted, so the id must be that of a deleted task.
    return run_each(tx,
                    {"UPDATE tasks SET parent_id = NULL WHERE parent_id = ?1",
                     "UPDATE tasks SET recurrence_next_id = NULL WHERE recurrence_next_id = ?1",
                     "DELETE FROM task_assignees WHERE task_id = ?1", "DELETE FROM task_followers WHERE task_id = ?1",
                     "DELETE FROM task_tags WHERE task_id = ?1", "DELETE FROM task_files WHERE task_id = ?1",
                     "DELETE FROM task_links WHERE task_id = ?1", "DELETE FROM time_entries WHERE task_id = ?1",
                     "DELETE FROM collab_updates WHERE room = 'task:' || ?1",
                     "DELETE FROM collab_snapshots WHERE room = 'task:' || ?1",
                     "DELETE FROM collab_snapshot_parts WHERE room = 'task:' || ?1",
                     "DELETE FROM tasks WHERE id = ?1 AND deleted_at IS NOT NULL"},
                    id);
}

Status purge_expired(storage::Database& tx) { return tasks::purge_expired_tasks(tx); }

void publish(live::Bus& bus, storage::Database& db, const std::string& id) { tasks::publish_task(bus, db, id); }

}  // namespace

const DeletedKind& task_kind() {
    // restore_by is left at nullptr, so restore is the function used for tasks.
    static const DeletedKind kind{"task", kept, restore, purge, purge_expired, publish};
    return kind;
}

}  // namespace qv::trash
