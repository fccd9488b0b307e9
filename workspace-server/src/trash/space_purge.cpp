// Removing a space or a document for good, with everything kept under it. Collaboration rooms
// are stored as "task:<id>" and "doc:<id>" and go in the same transaction as the record, so
// no room outlives what it belonged to.
#include "files/object_removal.h"
#include "trash/deleted_kind.h"

namespace qv::trash {

Status purge_doc_rows(storage::Database& tx, const std::string& doc_id) {
    // The room name is rebuilt from the id, so document d1 clears room 'doc:d1' from the three
    // collab tables. The docs row goes last and only if it is marked deleted; the room statements
    // have no such test, so calling this for a live document would wipe its room and keep the row.
    return run_each(tx,
                    {"DELETE FROM collab_updates WHERE room = 'doc:' || ?1", "DELETE FROM collab_snapshots WHERE room = 'doc:' || ?1",
                     "DELETE FROM collab_snapshot_parts WHERE room = 'doc:' || ?1",
                     "DELETE FROM docs WHERE id = ?1 AND deleted_at IS NOT NULL"},
                    doc_id);
}

// Must run inside a transaction: an error can come back after part of the space is gone, and only
// a rollback restores it, as the savepoint in the space kind's purge_expired does. The objects are
// queued first because the query that finds them reads files, whose rows are deleted further down.
Status purge_space_rows(storage::Database& tx, const std::string& space_id) {
    // The space's stored objects leave storage with their records (once this commits).
    if (auto s = files::queue_objects_of(tx, "SELECT id FROM files WHERE project_id = ?1", space_id); !s) return s;
    // The order carries the logic: subqueries find dependents through tasks, docs, tags, states
    // and files, so rows in those tables go only after everything looked up through them.
    // `project_id <> ?1` limits the first updates to records that outlive the space. COALESCE is
    // needed for documents without a space, since NULL <> ?1 is not true in SQL and they would
    // keep a task_id to a removed task. The projects row goes last.
    return run_each(
        tx,
        {
            // Records elsewhere that point into the space let go first.
            "UPDATE tasks SET parent_id = NULL WHERE project_id <> ?1 AND parent_id IN (SELECT id FROM tasks WHERE project_id = ?1)",
            "UPDATE tasks SET recurrence_next_id = NULL WHERE project_id <> ?1 AND recurrence_next_id IN "
            "(SELECT id FROM tasks WHERE project_id = ?1)",
            "UPDATE tasks SET sprint_id = NULL WHERE project_id <> ?1 AND sprint_id IN (SELECT id FROM tags WHERE project_id = ?1)",
            "UPDATE tasks SET state_id = NULL WHERE project_id <> ?1 AND state_id IN (SELECT id FROM states WHERE project_id = ?1)",
            "DELETE FROM task_tags WHERE tag_id IN (SELECT id FROM tags WHERE project_id = ?1)",
            "UPDATE docs SET task_id = NULL WHERE COALESCE(project_id, '') <> ?1 AND task_id IN "
            "(SELECT id FROM tasks WHERE project_id = ?1)",
            // Documents and tasks with their rooms.
            "DELETE FROM collab_updates WHERE room IN (SELECT 'doc:' || id FROM docs WHERE project_id = ?1 UNION ALL "
            "SELECT 'task:' || id FROM tasks WHERE project_id = ?1)",
            "DELETE FROM collab_snapshots WHERE room IN (SELECT 'doc:' || id FROM docs WHERE project_id = ?1 UNION ALL "
            "SELECT 'task:' || id FROM tasks WHERE project_id = ?1)",
            "DELETE FROM collab_snapshot_parts WHERE room IN (SELECT 'doc:' || id FROM docs WHERE project_id = ?1 UNION ALL "
            "SELECT 'task:' || id FROM tasks WHERE project_id = ?1)",
            "DELETE FROM docs WHERE project_id = ?1",
            "DELETE FROM task_assignees WHERE task_id IN (SELECT id FROM tasks WHERE project_id = ?1)",
            "DELETE FROM task_followers WHERE task_id IN (SELECT id FROM tasks WHERE project_id = ?1)",
            "DELETE FROM task_tags WHERE task_id IN (SELECT id FROM tasks WHERE project_id = ?1)",
            "DELETE FROM task_files WHERE task_id IN (SELECT id FROM tasks WHERE project_id = ?1)",
            "DELETE FROM task_files WHERE file_id IN (SELECT id FROM files WHERE project_id = ?1)",
            "DELETE FROM files WHERE project_id = ?1",
            "DELETE FROM folders WHERE project_id = ?1",
            "DELETE FROM task_links WHERE task_id IN (SELECT id FROM tasks WHERE project_id = ?1)",
            "DELETE FROM time_entries WHERE task_id IN (SELECT id FROM tasks WHERE project_id = ?1)",
            "DELETE FROM tasks WHERE project_id = ?1",
            "DELETE FROM tags WHERE project_id = ?1",
            "DELETE FROM states WHERE project_id = ?1",
            "DELETE FROM project_members WHERE project_id = ?1",
            "DELETE FROM template_items WHERE kind = 'space' AND item_id = ?1",
            "DELETE FROM projects WHERE id = ?1 AND deleted_at IS NOT NULL",
        },
        space_id);
}

}  // namespace qv::trash
