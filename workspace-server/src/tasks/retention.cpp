/*
 * Handles tasks after their soft deletion: one function removes those deleted longer ago than
 * kRetentionMs, the other lists those still within it for a user and team. Both derive the same
 * cutoff from the current time, one taking rows before it and the other rows at or after it. An
 * expired task therefore drops out of the list even if its purge has not happened yet.
 */
#include "tasks/retention.h"

#include "graphql/datetime.h"
#include "tasks/task_support.h"

namespace qv::tasks {

namespace {

// Fixes the set of expired ids in a temp table first, so each later step works on the same tasks.
// References and dependent rows go before the tasks themselves; surviving subtasks lose their
// parent_id but are kept.
Status purge(storage::Database& db) {
    std::string cutoff = graphql::format_iso8601(now_ms() - kRetentionMs);
    // The temp table lasts as long as the connection, so a later run finds it and must empty it
    // before filling it.
    static constexpr const char* kSteps[] = {
        "CREATE TEMP TABLE IF NOT EXISTS purged_tasks (id TEXT PRIMARY KEY)",
        "DELETE FROM temp.purged_tasks",
        "INSERT INTO temp.purged_tasks SELECT id FROM tasks WHERE deleted_at IS NOT NULL AND deleted_at < ?1",
        "UPDATE tasks SET parent_id = NULL WHERE parent_id IN (SELECT id FROM temp.purged_tasks)",
        "UPDATE tasks SET recurrence_next_id = NULL WHERE recurrence_next_id IN (SELECT id FROM temp.purged_tasks)",
        "DELETE FROM task_assignees WHERE task_id IN (SELECT id FROM temp.purged_tasks)",
        "DELETE FROM task_followers WHERE task_id IN (SELECT id FROM temp.purged_tasks)",
        "DELETE FROM task_tags WHERE task_id IN (SELECT id FROM temp.purged_tasks)",
        "DELETE FROM task_files WHERE task_id IN (SELECT id FROM temp.purged_tasks)",
        "DELETE FROM task_links WHERE task_id IN (SELECT id FROM temp.purged_tasks)",
        "DELETE FROM time_entries WHERE task_id IN (SELECT id FROM temp.purged_tasks)",
        // The rooms go with them: a later record under a freed id must not find their content.
        "DELETE FROM collab_updates WHERE room IN (SELECT 'task:' || id FROM temp.purged_tasks)",
        "DELETE FROM collab_snapshots WHERE room IN (SELECT 'task:' || id FROM temp.purged_tasks)",
        "DELETE FROM collab_snapshot_parts WHERE room IN (SELECT 'task:' || id FROM temp.purged_tasks)",
        "DELETE FROM tasks WHERE id IN (SELECT id FROM temp.purged_tasks)",
    };
    // Each statement is prepared only when its turn comes, because the later ones name a temp
    // table that the first one creates.
    for (const char* sql : kSteps) {
        auto q = db.prepare(sql);
        if (!q) return Error{q.error()};
        // Only the step that collects the ids takes the cutoff.
        if (std::string(sql).find("?1") != std::string::npos) q->bind(1, cutoff);
        if (auto s = q->run(); !s) return s;
    }
    return ok_status();
}

}  // namespace

// Purging is housekeeping: when a row elsewhere still refers to an expired task, the purge
// waits for a later run rather than failing the write that triggered it.
Status purge_expired_tasks(storage::Database& db) {
    // A savepoint also works inside a transaction that is already open, so a failed purge can be
    // undone without losing the caller's own writes.
    if (auto s = db.exec_script("SAVEPOINT purge_tasks"); !s) return s;
    if (auto s = purge(db); !s) {
        log::warn("tasks.purge_deferred", {{"error", s.error()}});
        (void)db.exec_script("ROLLBACK TO purge_tasks");
    }
    // Needed on both paths, as ROLLBACK TO undoes the changes but leaves the savepoint open. After
    // a deferred purge the caller gets only the result of this release.
    return db.exec_script("RELEASE purge_tasks");
}

nlohmann::json deleted_task_items(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    nlohmann::json items = nlohmann::json::array();
    // The join on project_members limits the list to spaces the user belongs to, and tasks in a
    // deleted space are left out.
    auto q = db.prepare(
        "SELECT t.id, t.name, t.deleted_at, p.id, p.name, p.color, p.logo FROM tasks t JOIN projects p ON p.id = t.project_id "
        "JOIN project_members m ON m.project_id = p.id AND m.user_id = ?1 "
        "WHERE p.team_id = ?2 AND p.deleted_at IS NULL AND t.deleted_at IS NOT NULL AND t.deleted_at >= ?3 "
        "ORDER BY t.deleted_at DESC, t.id");
    // A failed prepare gives an empty list, not an error.
    if (!q) return items;
    q->bind(1, user_id).bind(2, team_id).bind(3, graphql::format_iso8601(now_ms() - kRetentionMs));
    while (q->step()) {
        // If the stored time cannot be parsed, the item is still listed, with expiresAt null.
        auto deleted = graphql::parse_iso8601(q->text(2));
        items.push_back({{"__typename", "DeletedItem"},
                         {"id", q->text(0)},
                         {"type", "task"},
                         {"name", q->text(1)},
                         {"deletedAt", q->text(2)},
                         {"expiresAt", deleted ? nlohmann::json(graphql::format_iso8601(*deleted + kRetentionMs)) : nlohmann::json()},
                         {"project", {{"id", q->text(3)}, {"name", q->text(4)}, {"color", q->is_null(5) ? nlohmann::json() : nlohmann::json(q->text(5))},
                                      {"logo", q->is_null(6) ? nlohmann::json() : nlohmann::json(q->text(6))}}}});
    }
    return items;
}

}  // namespace qv::tasks
