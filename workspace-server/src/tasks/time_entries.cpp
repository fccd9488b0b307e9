// Time entries of a task: recorded by the signed-in user for themselves, at least one second
// and at most a week long, removed only by their author. The task (with its new total) is
// published after each change.
#include "accounts/crypto.h"
#include "accounts/names.h"
#include "storage/record_ids.h"
#include "tasks/task_access.h"
#include "tasks/task_live.h"
#include "tasks/task_record.h"
#include "tasks/task_support.h"
#include "tasks/tasks.h"
#include "util/json_read.h"

namespace qv::tasks {
namespace {

// In seconds: 7 * 24 * 3600 = 604800.
constexpr std::int64_t kMaxDuration = 7LL * 24 * 3600;
constexpr std::size_t kMaxDescription = 2000;

FieldValue add_time_entry(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string id = text_arg(p, "id");
    const std::string task = text_arg(p, "task");
    std::int64_t duration = number_member(p.args, "duration", std::int64_t{0});
    if (!valid_id(id)) return refused("Invalid time entry id");
    if (duration < 1 || duration > kMaxDuration) return refused("A time entry lasts from one second to one week");
    std::string description = text_arg(p, "description");
    if (description.size() > kMaxDescription) return refused("The description is too long");
    // Covers the user and all arguments, so a repeated request can be told from a different one
    // that reuses the id, for example with another duration.
    std::string digest = accounts::digest(me + "\n" + p.args.dump());
    bool replay = false;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        // Access to the task is checked before anything else, so even a repeat of an earlier
        // request fails once the user can no longer reach the task.
        auto row = task_for_viewer(tx, task, me);
        if (!row) return Error{row.error()};
        auto existing = tx.prepare("SELECT user_id, create_digest FROM time_entries WHERE id = ?1");
        if (!existing) return Error{existing.error()};
        // A row with this id already exists. The same user with the same digest is a repeat and
        // succeeds without writing; anything else is a conflict. This makes it possible to send a
        // request again after a lost answer without recording the time twice.
        if (existing->bind(1, id).step()) {
            replay = existing->text(0) == me && existing->text(1) == digest;
            return replay ? ok_status() : refusal("A time entry with this id already exists");
        }
        // Ids are one namespace across kinds: an id another kind of record holds is refused too.
        auto taken = storage::record_id_taken(tx, id);
        if (!taken) return Error{taken.error()};
        if (*taken) return refusal(std::string(storage::kIdInUse));
        // An empty description is stored as NULL. The digest is kept with the row for the
        // comparison above.
        auto insert = tx.prepare(
            "INSERT INTO time_entries (id, task_id, user_id, duration, start_time, description, created_at, create_digest) "
            "VALUES (?1, ?2, ?3, ?4, ?5, NULLIF(?6, ''), ?7, ?8)");
        if (!insert) return Error{insert.error()};
        return insert->bind(1, id).bind(2, task).bind(3, me).bind(4, duration).bind(5, text_arg(p, "startTime"))
            .bind(6, description).bind(7, now_iso()).bind(8, digest).run();
    });
    if (!status) return failure_answer(status.error());
    // Published after the transaction has succeeded, so a refused write announces nothing. A
    // repeat changed nothing and is not announced either.
    if (!replay) publish_task(*p.service<live::Bus>(), **db, task);
    return FieldValue::own(time_entry_record(**db, id));
}

FieldValue remove_time_entry(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string id = text_arg(p, "id");
    // Filled inside the transaction, because the row that names the task is gone by the time the
    // task is published.
    std::string task;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto q = tx.prepare("SELECT task_id, user_id FROM time_entries WHERE id = ?1");
        if (!q) return Error{q.error()};
        if (!q->bind(1, id).step()) return refusal("Time entry not found");
        task = q->text(0);
        // Being the author is not enough: the check that follows also requires that the user can
        // still reach the task.
        if (q->text(1) != me) return refusal(accounts::kNotAllowed);
        auto row = task_for_viewer(tx, task, me);
        if (!row) return Error{row.error()};
        auto del = tx.prepare("DELETE FROM time_entries WHERE id = ?1");
        if (!del) return Error{del.error()};
        return del->bind(1, id).run();
    });
    if (!status) return failure_answer(status.error());
    publish_task(*p.service<live::Bus>(), **db, task);
    return FieldValue::own({{"id", id}});
}

}  // namespace

Status register_time_entries(graphql::Resolvers& r) {
    // Both registrations run while the list is built, before the loop looks at either result; the
    // first failure is the one returned.
    for (auto s : {r.mutation("addTimeEntry", add_time_entry), r.mutation("removeTimeEntry", remove_time_entry)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::tasks
