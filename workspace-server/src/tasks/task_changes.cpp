// Deleting (soft, kept 30 days), duplicating, following and ordering subtasks.
#include <cmath>

#include "accounts/crypto.h"
#include "app/secrets.h"
#include "collab/room_store.h"
#include "storage/record_ids.h"
#include "accounts/names.h"
#include "tasks/board_states.h"
#include "tasks/retention.h"
#include "tasks/task_access.h"
#include "tasks/task_live.h"
#include "tasks/task_record.h"
#include "tasks/task_support.h"
#include "tasks/task_writes.h"
#include "tasks/tasks.h"
#include "util/json_read.h"

namespace qv::tasks {
namespace {

// Reads the record afresh, so the answer shows what the finished transaction left behind. No
// record at this point is an internal error, not a refusal.
FieldValue answer_task(storage::Database& db, const std::string& id) {
    auto record = task_record(db, id);
    return record ? FieldValue::own(std::move(*record)) : accounts::internal_error();
}

// Runs a query that takes the id as ?1 and returns ids in its first column. If the query cannot be
// prepared, the list is empty.
std::vector<std::string> ids_of(storage::Database& db, const char* sql, const std::string& id) {
    std::vector<std::string> ids;
    auto q = db.prepare(sql);
    if (!q) return ids;
    q->bind(1, id);
    while (q->step()) ids.push_back(q->text(0));
    return ids;
}

// With delSubtasks the task and every descendant are deleted together; otherwise its direct
// subtasks become top-level tasks in the same transaction, so none is left pointing at a
// deleted parent.
FieldValue del_task(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string id = text_arg(p, "task");
    bool cascade = bool_member(p.args, "delSubtasks", false);
    // Filled inside the transaction but declared outside it, because the same ids are published
    // once the transaction has succeeded.
    std::vector<std::string> changed;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = task_for_viewer(tx, id, p.viewer()->user_id);
        if (!row) return Error{row.error()};
        // Each delete also clears out expired tasks. This comes after the access check, so a
        // refused call purges nothing, and a failed purge stops the delete as well.
        if (auto s = purge_expired_tasks(tx); !s) return s;
        std::string now = now_iso();
        // UNION drops ids already found, so the recursion ends even if parent links form a loop.
        // It does not descend through a subtask that is already deleted. The other query must give
        // the task itself first, since the loop below treats index 0 as the one to delete.
        changed = cascade ? ids_of(tx,
                                   "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT t.id FROM tasks t JOIN tree ON "
                                   "t.parent_id = tree.id WHERE t.deleted_at IS NULL) SELECT id FROM tree",
                                   id)
                          : ids_of(tx, "SELECT ?1 UNION ALL SELECT id FROM tasks WHERE parent_id = ?1 AND deleted_at IS NULL", id);
        for (std::size_t i = 0; i < changed.size(); ++i) {
            // For task A with subtasks B and C the list is A, B, C. Without cascade only A (i ==
            // 0) gets deleted_at, while B and C lose their parent. With cascade all three are
            // marked with the same time and keep their parent_id.
            bool deleting = cascade || i == 0;
            auto q = tx.prepare(deleting ? "UPDATE tasks SET deleted_at = ?2, updated_at = ?2 WHERE id = ?1"
                                         : "UPDATE tasks SET parent_id = NULL, updated_at = ?2 WHERE id = ?1");
            if (!q) return Error{q.error()};
            if (auto s = q->bind(1, changed[i]).bind(2, now).run(); !s) return s;
        }
        return ok_status();
    });
    if (!status) return failure_answer(status.error());
    // Publishing waits until the transaction has succeeded, so a refused or failed delete
    // announces nothing. Detached subtasks are announced too, since their parent changed.
    for (const auto& changed_id : changed) publish_task(*p.service<live::Bus>(), **db, changed_id);
    return answer_task(**db, id);
}

// The position halfway between the source's and the next one above it among `peers`
// (a WHERE over t), so the copy sorts right after its source without tying either neighbour.
Result<double> position_after(storage::Database& db, const std::string& column, const std::string& peers,
                              const std::string& source) {
    // The column and peers are pasted into the SQL because a bound parameter cannot stand for a
    // column or a condition, so callers must pass fixed text, never request input. Values travel
    // as text with 17 significant digits, enough for a double to survive the round trip; the !
    // flag lifts SQLite's usual limit of 16.
    auto q = db.prepare("SELECT printf('%!.17g', own), CASE WHEN next IS NULL THEN NULL ELSE printf('%!.17g', next) END "
                        "FROM (SELECT s." + column + " AS own, (SELECT MIN(t." + column + ") FROM tasks t WHERE " + peers +
                        " AND t.deleted_at IS NULL AND t.id <> s.id AND t." + column + " > s." + column +
                        ") AS next FROM tasks s WHERE s.id = ?1 AND s." + column + " IS NOT NULL)");
    if (!q) return Error{q.error()};
    // No row comes back when the source's own column is NULL, which is how an ordering without the
    // source is reported.
    if (!q->bind(1, source).step()) return Error{"no position"};
    double own = std::stod(q->text(0));
    // With own at 4 and the next at 6 the result is 5. With nothing above, 4 also becomes 5, one
    // past the source.
    if (q->is_null(1)) return own + 1;
    return own + (std::stod(q->text(1)) - own) / 2;
}

FieldValue duplicate_task(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string source = text_arg(p, "task");
    // A client that sends its own id can retry and get the same copy back. Without one, each call
    // gets a new id and so makes another copy.
    std::string id = sent_value(p, "id") ? text_arg(p, "id") : app::new_server_id();
    if (!valid_id(id)) return refused("Invalid task id");
    // The word in the middle keeps this digest apart from the one setTask stores in the same
    // column, so a retry of one mutation does not pass for the other.
    std::string digest = accounts::digest(me + "\nduplicate\n" + source);
    bool replay = false;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = task_for_viewer(tx, source, me);
        if (!row) return Error{row.error()};
        if (auto existing = find_task(tx, id)) {
            // An existing id counts as a retry only when author, digest and live state all match.
            // A different source gives a different digest and is refused.
            replay = existing->author_id == me && existing->create_digest == digest && !existing->deleted;
            return replay ? ok_status() : refusal("A task with this id already exists");
        }
        // Ids are one namespace across kinds: an id another kind of record holds is refused too.
        auto taken = storage::record_id_taken(tx, id);
        if (!taken) return Error{taken.error()};
        if (*taken) return refusal(std::string(storage::kIdInUse));
        auto code = allocate_code(tx, row->project_id);
        if (!code) return Error{code.error()};
        // The copy keeps the source's parent_id, so it becomes a sibling. It gets its own code,
        // author and digest, and a completed source yields a copy completed now, not at the
        // source's time. The position values copied here equal the source's until the loop below
        // moves them.
        auto insert = tx.prepare(
            "INSERT INTO tasks (id, project_id, id_code, name, description, yjs_state, preview, color, logo, cover, state_id, "
            "sprint_id, author_id, priority, deadline, length_minutes, length_hours, length_days, length_weeks, "
            "position_section, position_duedate, position_asignee, user_position, parent_id, recurrent_frequency, "
            "recurrent_amount, completed_at, is_template, created_at, updated_at, create_digest) "
            "SELECT ?2, project_id, ?3, name, description, yjs_state, preview, color, logo, cover, state_id, sprint_id, ?4, "
            "priority, deadline, length_minutes, length_hours, length_days, length_weeks, position_section, position_duedate, "
            "position_asignee, user_position, parent_id, recurrent_frequency, recurrent_amount, "
            "CASE WHEN completed_at IS NULL THEN NULL ELSE ?5 END, is_template, ?5, ?5, ?6 FROM tasks WHERE id = ?1");
        if (!insert) return Error{insert.error()};
        std::string now = now_iso();
        insert->bind(1, source).bind(2, id).bind(3, *code).bind(4, me).bind(5, now).bind(6, digest);
        if (auto s = insert->run(); !s) return s;
        // Followers are taken from the source's assignees, not from its followers: the copy has
        // the same assignees, and follow treats an assignee as someone who must stay subscribed.
        for (const char* sql : {"INSERT INTO task_assignees (task_id, user_id) SELECT ?2, user_id FROM task_assignees WHERE task_id = ?1",
                                "INSERT INTO task_followers (task_id, user_id) SELECT ?2, user_id FROM task_assignees WHERE task_id = ?1",
                                "INSERT INTO task_tags (task_id, tag_id) SELECT ?2, tag_id FROM task_tags WHERE task_id = ?1"}) {
            auto q = tx.prepare(sql);
            if (!q) return Error{q.error()};
            if (auto s = q->bind(1, source).bind(2, id).run(); !s) return s;
        }
        if (auto s = add_follower(tx, id, me); !s) return s;
        // Positions: right after the source in each grouping's column.
        struct Slot {
            const char* column;
            const char* peers;
        };
        // IS matches NULL with NULL, so tasks without a state are peers of each other in
        // position_section. The plain = for user_position matches nothing when the source has no
        // parent, so such a copy lands at the source's value plus 1.
        static constexpr Slot kSlots[] = {
            {"position_section", "t.project_id = s.project_id AND t.state_id IS s.state_id"},
            {"position_duedate", "t.project_id = s.project_id"},
            {"position_asignee", "t.project_id = s.project_id"},
            {"user_position", "t.parent_id = s.parent_id"},
        };
        for (const auto& slot : kSlots) {
            // The copy already sits in the table with the source's position. It is not picked as
            // the next neighbour because position_after looks only for strictly greater values.
            auto position = position_after(tx, slot.column, slot.peers, source);
            if (!position) continue;  // the source has no place in that ordering
            auto q = tx.prepare(std::string("UPDATE tasks SET ") + slot.column + " = ?2 WHERE id = ?1");
            if (!q) return Error{q.error()};
            if (auto s = q->bind(1, id).bind(2, *position).run(); !s) return s;
        }
        return ok_status();
    });
    if (!status) return failure_answer(status.error());
    // A replay skips this block, so a retry neither copies the room again nor announces the task
    // twice.
    if (!replay) {
        // The description's body lives in the task's room; the copy starts from the source's
        // stored state (a source never opened leaves it to the copied yjs_state seed).
        if (auto copied = collab::copy_room(store_of(p), {collab::RoomKind::task, source}, {collab::RoomKind::task, id}); !copied) {
            log::error("tasks.copy_room_failed", {{"error", copied.error()}});
        }
        publish_task(*p.service<live::Bus>(), **db, id);
    }
    return answer_task(**db, id);
}

// Serves both followTask and unfollowTask, and the flag picks the branch after the shared access
// check. Either way the task is published, even if the viewer's following did not change.
FieldValue follow(const ResolveParams& p, bool on) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string id = text_arg(p, "task");
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = task_for_viewer(tx, id, me);
        if (!row) return Error{row.error()};
        if (on) return add_follower(tx, id, me);
        auto assigned = tx.prepare("SELECT 1 FROM task_assignees WHERE task_id = ?1 AND user_id = ?2");
        if (!assigned) return Error{assigned.error()};
        // This check must come before the delete, or an assignee would lose the subscription that
        // assignment requires.
        if (assigned->bind(1, id).bind(2, me).step()) return refusal("Assigned users can't unsubscribe");
        auto q = tx.prepare("DELETE FROM task_followers WHERE task_id = ?1 AND user_id = ?2");
        if (!q) return Error{q.error()};
        return q->bind(1, id).bind(2, me).run();
    });
    if (!status) return failure_answer(status.error());
    publish_task(*p.service<live::Bus>(), **db, id);
    return answer_task(**db, id);
}

FieldValue update_subtask_position(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string id = text_arg(p, "task");
    double position = number_member(p.args, "position", 0.0);
    // An infinite position would make later midpoints in position_after infinite too, and SQLite
    // stores NaN as NULL, which there means no place in the ordering. A missing argument becomes
    // 0.
    if (!std::isfinite(position)) return refused("Invalid position");
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = task_for_viewer(tx, id, p.viewer()->user_id);
        if (!row) return Error{row.error()};
        auto q = tx.prepare("UPDATE tasks SET user_position = ?2, updated_at = ?3 WHERE id = ?1");
        if (!q) return Error{q.error()};
        return q->bind(1, id).bind(2, position).bind(3, now_iso()).run();
    });
    if (!status) return failure_answer(status.error());
    publish_task(*p.service<live::Bus>(), **db, id);
    return FieldValue::own(true);
}

}  // namespace

Status register_task_changes(graphql::Resolvers& r) {
    // All registrations run while the list is built, before the loop looks at them. The first
    // failure is returned, but the later mutations have been tried as well.
    for (auto s : {r.mutation("delTask", del_task), r.mutation("duplicateTask", duplicate_task),
                   r.mutation("followTask", [](const ResolveParams& p) { return follow(p, true); }),
                   r.mutation("unfollowTask", [](const ResolveParams& p) { return follow(p, false); }),
                   r.mutation("updateSubtaskPosition", update_subtask_position)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::tasks
