// Creating and editing tasks. Client ids are insert-only: an existing id is answered only for
// its author's identical replay (a retried request), never overwritten.
#include "accounts/crypto.h"
#include "accounts/names.h"
#include "app/secrets.h"
#include "storage/record_ids.h"
#include "tasks/board_states.h"
#include "tasks/space_access.h"
#include "tasks/task_access.h"
#include "tasks/task_live.h"
#include "tasks/task_record.h"
#include "tasks/task_support.h"
#include "tasks/task_writes.h"
#include "tasks/tasks.h"

namespace qv::tasks {
namespace {

FieldValue answer_task(std::optional<json> record) {
    return record ? FieldValue::own(std::move(*record)) : accounts::internal_error();
}

// Used when no published record is at hand, as on a replay, where it reads the task again.
FieldValue answer_task(storage::Database& db, const std::string& id) { return answer_task(task_record(db, id)); }

// Lists, tags, assignees, files and parent as sent, checked against `project`.
Status apply_references(storage::Database& db, const ResolveParams& p, const std::string& id, const std::string& project) {
    // Each block runs only if its argument came with the request, so an edit leaves the other
    // relations as they were. The first failure stops the rest and goes back to the caller's
    // transaction.
    if (sent(p, "sprint")) {
        if (auto s = set_sprint(db, id, project, text_arg(p, "sprint")); !s) return s;
    }
    if (auto users = id_list(p, "users")) {
        if (auto s = set_assignees(db, id, project, *users); !s) return s;
    }
    if (auto tags = id_list(p, "tags")) {
        if (auto s = set_tags(db, id, project, *tags); !s) return s;
    }
    if (auto files = id_list(p, "files")) {
        if (auto s = set_files(db, id, project, *files); !s) return s;
    }
    if (sent(p, "parentTask")) {
        if (auto s = set_parent(db, id, project, text_arg(p, "parentTask")); !s) return s;
    }
    return ok_status();
}

FieldValue set_task(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    std::string id = sent_value(p, "id") ? text_arg(p, "id") : app::new_server_id();
    if (!valid_id(id)) return refused("Invalid task id");
    // The digest covers the author and the full arguments, so reusing an id with even one changed
    // argument is refused instead of being answered as a retry.
    std::string digest = accounts::digest(me + "\n" + p.args.dump());
    bool replay = false;

    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        if (auto existing = find_task(tx, id)) {
            if (existing->author_id == me && existing->create_digest == digest && !existing->deleted) {
                replay = true;
                return ok_status();
            }
            return refusal("A task with this id already exists");
        }
        // Ids are one namespace across kinds: an id another kind of record holds is refused too.
        auto taken = storage::record_id_taken(tx, id);
        if (!taken) return Error{taken.error()};
        if (*taken) return refusal(std::string(storage::kIdInUse));
        std::string team = current_team(tx, me);
        if (team.empty()) return refusal(accounts::kNotAllowed);
        // Without a project the task goes to the personal space in the current team. Both routes
        // pass through the space_for_viewer check below, and having no personal space ends in a
        // refusal.
        std::string project = sent_value(p, "project") ? text_arg(p, "project") : personal_space(tx, me, team);
        if (project.empty()) return refusal("Choose a space for the task");
        if (!space_for_viewer(tx, project, me)) return refusal(accounts::kNotAllowed);
        std::string state = sent_value(p, "stateProject") ? text_arg(p, "stateProject") : default_state(tx, project);
        // An empty state is allowed on creation, for a space without a default: NULLIF in the
        // insert stores it as NULL. A state from another space is refused.
        if (!state.empty() && !state_in_space(tx, state, project)) return refusal("The state must belong to the task's space");
        auto code = allocate_code(tx, project);
        if (!code) return Error{code.error()};
        std::string now = now_iso();
        // Only the core columns are set here. The row must exist before apply_fields and
        // apply_references, which work on it by id.
        auto insert = tx.prepare(
            "INSERT INTO tasks (id, project_id, id_code, name, state_id, author_id, created_at, updated_at, create_digest) "
            "VALUES (?1, ?2, ?3, ?4, NULLIF(?5, ''), ?6, ?7, ?7, ?8)");
        if (!insert) return Error{insert.error()};
        insert->bind(1, id).bind(2, project).bind(3, *code).bind(4, text_arg(p, "name")).bind(5, state).bind(6, me)
            .bind(7, now).bind(8, digest);
        if (auto s = insert->run(); !s) return s;
        if (auto s = apply_fields(tx, id, p.args, true); !s) return s;
        if (auto s = apply_references(tx, p, id, project); !s) return s;
        if (auto s = add_follower(tx, id, me); !s) return s;
        std::vector<std::string> none;
        // A new task was never done before, hence the fixed false. One created directly in the
        // done state therefore counts as just completed.
        return apply_completion(tx, id, false, !state.empty() && state == done_state(tx, project), none);
    });
    if (!status) return failure_answer(status.error());
    // publish_task returns the record it sent, which saves a second read. A replay changed
    // nothing, so it is only read and not announced.
    if (!replay) return answer_task(publish_task(*p.service<live::Bus>(), **db, id));
    return answer_task(**db, id);
}

// Moves the task to `target`: the state of the same name there (else its default state)
// unless the edit names one of the target's states, no list, none of the old space's tags,
// only assignees who are members there, a new code, and no parent or subtasks left behind.
Status move_task(storage::Database& db, const ResolveParams& p, const TaskRow& row, const std::string& target,
                 std::vector<std::string>& detached) {
    // A task in "Doing" keeps "Doing" if the target has a state of that name. Otherwise it takes
    // the target's default, and if there is none the state becomes NULL. A sent state that is not
    // in the target is passed over here, while an edit within the same space refuses it.
    std::string state;
    if (sent_value(p, "stateProject") && state_in_space(db, text_arg(p, "stateProject"), target)) {
        state = text_arg(p, "stateProject");
    } else if (!row.state_id.empty()) {
        state = same_named_state(db, row.state_id, target);
    }
    if (state.empty()) state = default_state(db, target);
    // Codes are allocated per space, so the old one cannot come along.
    auto code = allocate_code(db, target);
    if (!code) return Error{code.error()};
    // The parent survives only if it is already in the target space. A task without a parent also
    // falls to ELSE and stays without one.
    auto move = db.prepare(
        "UPDATE tasks SET project_id = ?2, state_id = NULLIF(?3, ''), id_code = ?4, sprint_id = NULL, "
        "parent_id = CASE WHEN parent_id IN (SELECT id FROM tasks WHERE project_id = ?2) THEN parent_id ELSE NULL END "
        "WHERE id = ?1");
    if (!move) return Error{move.error()};
    if (auto s = move->bind(1, row.id).bind(2, target).bind(3, state).bind(4, *code).run(); !s) return s;
    // The subtasks must be collected before the cleanup clears their parent_id, since afterwards
    // nothing links them to this task. The caller publishes them once the transaction has
    // succeeded.
    auto children = db.prepare("SELECT id FROM tasks WHERE parent_id = ?1 AND deleted_at IS NULL");
    if (!children) return Error{children.error()};
    children->bind(1, row.id);
    while (children->step()) detached.push_back(children->text(0));
    // The first statement leaves alone subtasks already in the target space. It also detaches
    // deleted subtasks, which the query above does not collect, so those are not published.
    const char* cleanup[] = {
        "UPDATE tasks SET parent_id = NULL, updated_at = ?3 WHERE parent_id = ?1 AND project_id <> ?2",
        "DELETE FROM task_tags WHERE task_id = ?1 AND tag_id NOT IN (SELECT id FROM tags WHERE project_id = ?2)",
        "DELETE FROM task_assignees WHERE task_id = ?1 AND user_id NOT IN "
        "(SELECT user_id FROM project_members WHERE project_id = ?2)",
    };
    std::string now = now_iso();
    for (const char* sql : cleanup) {
        auto q = db.prepare(sql);
        if (!q) return Error{q.error()};
        q->bind(1, row.id).bind(2, target);
        // Only the first statement has a ?3, and SQLite rejects binding a parameter the statement
        // does not contain.
        if (std::string(sql).find("?3") != std::string::npos) q->bind(3, now);
        if (auto s = q->run(); !s) return s;
    }
    return ok_status();
}

FieldValue edi_task(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string id = text_arg(p, "id");
    std::string previous_project;
    std::vector<std::string> others;  // detached subtasks and created occurrences

    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = task_for_viewer(tx, id, me);
        if (!row) return Error{row.error()};
        previous_project = row->project_id;
        std::string target = row->project_id;
        // If both are sent, newproject wins over project. With neither, or with the current space,
        // the target stays the same and no move takes place.
        if (sent_value(p, "newproject")) {
            target = text_arg(p, "newproject");
        } else if (sent_value(p, "project")) {
            target = text_arg(p, "project");
        }
        // Taken before anything changes, against the old space's done state; is_done below uses
        // the target's. A done task moved to a space where its state becomes a plain default gives
        // true then false, while one landing in the target's done state gives true twice.
        bool was_done = !row->state_id.empty() && row->state_id == done_state(tx, row->project_id);
        if (target != row->project_id) {
            if (!space_for_viewer(tx, target, me)) return refusal(accounts::kNotAllowed);
            if (auto s = move_task(tx, p, *row, target, others); !s) return s;
        } else if (sent_value(p, "stateProject")) {
            std::string state = text_arg(p, "stateProject");
            // Unlike creation, an edit cannot set an empty state.
            if (state.empty() || !state_in_space(tx, state, target)) return refusal("The state must belong to the task's space");
            auto q = tx.prepare("UPDATE tasks SET state_id = ?2 WHERE id = ?1");
            if (!q) return Error{q.error()};
            if (auto s = q->bind(1, id).bind(2, state).run(); !s) return s;
        }
        if (auto s = apply_fields(tx, id, p.args, false); !s) return s;
        // This has to follow the move: move_task drops the list and any tags and assignees foreign
        // to the target, and the references sent with the edit are then checked against the target
        // and applied on top.
        if (auto s = apply_references(tx, p, id, target); !s) return s;
        // The row loaded at the start still holds the old state, so the task is read again to see
        // where the move or state change left it.
        auto now_row = find_task(tx, id);
        if (!now_row) return Error{"task vanished"};
        bool is_done = !now_row->state_id.empty() && now_row->state_id == done_state(tx, target);
        if (auto s = apply_completion(tx, id, was_done, is_done, others); !s) return s;
        return touch(tx, id);
    });
    if (!status) return failure_answer(status.error());
    auto& bus = *p.service<live::Bus>();
    // The old space goes along because the stored task now names only the new one. It is passed
    // even when the two are the same.
    auto record = publish_task(bus, **db, id, previous_project);
    for (const auto& other : others) publish_task(bus, **db, other);
    return answer_task(std::move(record));
}

}  // namespace

Status register_task_edits(graphql::Resolvers& r) {
    // Both mutations are registered before the loop checks them, and the first failure is the one
    // returned.
    for (auto s : {r.mutation("setTask", set_task), r.mutation("ediTask", edi_task)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::tasks
