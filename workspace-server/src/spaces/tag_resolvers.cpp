// Tags and lists (tags with isSprint) of a space. Deleting one keeps it for recently deleted
// and takes it off every task, so no task points at a tag nobody can see.
#include <algorithm>

#include "app/secrets.h"
#include "spaces/access.h"
#include "spaces/publish.h"
#include "spaces/records.h"
#include "spaces/registration.h"
#include "spaces/support.h"
#include "spaces/touched_tasks.h"

namespace qv::spaces {
namespace {
using graphql::FieldValue;
using graphql::ResolveParams;

constexpr const char* kBlankTag = "Tag name cannot be empty";

// The live tag's space when the viewer may change it.
std::optional<SpaceRow> tag_space(storage::Database& db, const std::string& user_id, const std::string& tag_id) {
    // Deleted and unknown tags end as nullopt, just like a space the viewer may not use, so
    // callers give one refusal for all of them.
    auto q = db.prepare("SELECT project_id FROM tags WHERE id = ?1 AND deleted_at IS NULL");
    if (!q || !q->bind(1, tag_id).step()) return std::nullopt;
    return usable_space(db, user_id, q->text(0));
}

FieldValue tag_answer(storage::Database& db, const std::string& tag_id) {
    auto record = tag_record(db, tag_id);
    return record ? FieldValue::own(std::move(*record)) : internal_error();
}

// Keeps an absent flag apart from false, which edi_tag needs to leave the kind of a tag alone. A
// number or text such as "true" counts as absent.
std::optional<bool> arg_bool(const ResolveParams& p, const char* name) {
    auto it = p.args.find(name);
    if (it == p.args.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

FieldValue get_tags(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    std::vector<std::string> ids;
    // A project that is named but not usable is refused; it does not fall back to the tags of the
    // whole team.
    if (has_arg(p, "project")) {
        auto space = usable_space(db, me, arg_text(p, "project"));
        if (!space) return not_allowed();
        // The id settles the order of tags created in the same millisecond, so repeated reads
        // agree.
        auto q = db.prepare("SELECT id FROM tags WHERE project_id = ?1 AND deleted_at IS NULL ORDER BY created_at, id");
        if (!q) return internal_error();
        q->bind(1, space->id);
        while (q->step()) ids.push_back(q->text(0));
    } else {
        // Without a space: the tags of every space of the current team the viewer is in.
        auto q = db.prepare(
            "SELECT t.id FROM tags t JOIN projects p ON p.id = t.project_id AND p.deleted_at IS NULL AND p.team_id = ?2 "
            "JOIN project_members pm ON pm.project_id = p.id AND pm.user_id = ?1 "
            "WHERE t.deleted_at IS NULL ORDER BY t.created_at, t.id");
        if (!q) return internal_error();
        // The join on project_members does the access check in this branch: a space without a row
        // for the viewer contributes no tags.
        q->bind(1, me).bind(2, caller.team());
        while (q->step()) ids.push_back(q->text(0));
    }
    std::vector<FieldValue> tags;
    for (const auto& id : ids) {
        // A tag whose record cannot be built is dropped from the list, and the rest are still
        // returned.
        if (auto record = tag_record(db, id)) tags.push_back(FieldValue::own(std::move(*record)));
    }
    return FieldValue::list(std::move(tags));
}

FieldValue set_tag(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    auto space = usable_space(db, caller.id(), arg_text(p, "project"));
    if (!space) return not_allowed();
    std::string name = trimmed(arg_text(p, "name"));
    if (name.empty()) return FieldValue::error(kBlankTag);
    // Made before the transaction, so the same id serves the insert, the publication and the
    // answer.
    std::string id = app::new_server_id();
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        // An empty colour, which is also what a call without one should leave behind, is stored as
        // NULL.
        auto insert = tx.prepare(std::string("INSERT INTO tags (id, project_id, name, color, is_sprint, created_at) "
                                             "VALUES (?1, ?2, ?3, NULLIF(?4, ''), ?5, ") + kNow + ")");
        if (!insert) return Error{insert.error()};
        // The flag is stored as 1 or 0, and a missing isSprint makes an ordinary tag.
        return insert->bind(1, id).bind(2, space->id).bind(3, name).bind(4, arg_text(p, "color"))
            .bind(5, std::int64_t{arg_bool(p, "isSprint").value_or(false) ? 1 : 0}).run();
    });
    if (!status) return internal_error();
    publish_tag(bus(p), db, id);
    return tag_answer(db, id);
}

// `tasks` makes the tag's membership exactly those tasks, all of the tag's own space.
Status set_tag_tasks(storage::Database& tx, const std::string& tag_id, bool is_list, const std::vector<std::string>& tasks) {
    // A list is held in the task's own sprint_id, so a task is in one list at most; ordinary tags
    // are rows of task_tags, so a task can have many. Everything is cleared and then written anew:
    // a tag on A and B that is set to B and C loses both rows and gains B and C. An empty `tasks`
    // just clears it.
    const char* clear = is_list ? "UPDATE tasks SET sprint_id = NULL WHERE sprint_id = ?1"
                                : "DELETE FROM task_tags WHERE tag_id = ?1";
    auto cleared = tx.prepare(clear);
    if (!cleared) return Error{cleared.error()};
    if (auto s = cleared->bind(1, tag_id).run(); !s) return s;
    // Both statements take the tag as ?1 and the task as ?2, so one loop serves them. For a list,
    // a task that was in another list leaves it, as the column is overwritten. For a tag, the
    // conflict clause lets an id appear twice in `tasks`.
    const char* add = is_list ? "UPDATE tasks SET sprint_id = ?1 WHERE id = ?2"
                              : "INSERT INTO task_tags (task_id, tag_id) VALUES (?2, ?1) ON CONFLICT DO NOTHING";
    auto added = tx.prepare(add);
    if (!added) return Error{added.error()};
    for (const auto& task : tasks) {
        added->reset();
        if (auto s = added->bind(1, tag_id).bind(2, task).run(); !s) return s;
    }
    return ok_status();
}

// One task that is unknown, deleted or in another space fails the whole set, while an empty set
// passes. edi_tag calls this before writing, because set_tag_tasks updates by id and does not look
// at the space.
bool tasks_in_space(storage::Database& db, const std::string& space_id, const std::vector<std::string>& tasks) {
    auto q = db.prepare("SELECT 1 FROM tasks WHERE id = ?1 AND project_id = ?2 AND deleted_at IS NULL");
    if (!q) return false;
    for (const auto& task : tasks) {
        q->reset();
        if (!q->bind(1, task).bind(2, space_id).step()) return false;
    }
    return true;
}

FieldValue edi_tag(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    std::string id = arg_text(p, "id");
    auto space = tag_space(db, caller.id(), id);
    if (!space) return not_allowed();
    std::string name = trimmed(arg_text(p, "name"));
    // Leaving the name out keeps the old one; sending a blank one is an error.
    if (has_arg(p, "name") && name.empty()) return FieldValue::error(kBlankTag);
    // An absent argument leaves the membership alone, while an empty array takes the tag off all
    // its tasks. The two must stay distinct.
    auto tasks = arg_ids(p, "tasks");
    if (tasks && !tasks_in_space(db, space->id, *tasks)) return not_allowed();
    auto is_sprint = arg_bool(p, "isSprint");
    std::vector<std::string> touched;  // the tag's tasks before and after
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        // Each column keeps its value when its parameter is NULL, so a call that sends just a
        // colour does not touch the name or the kind.
        auto update = tx.prepare(
            "UPDATE tags SET name = COALESCE(NULLIF(?2, ''), name), color = COALESCE(?3, color), "
            "is_sprint = COALESCE(?4, is_sprint) WHERE id = ?1");
        if (!update) return Error{update.error()};
        update->bind(1, id).bind(2, name);
        if (has_arg(p, "color")) update->bind(3, arg_text(p, "color")); else update->bind_null(3);
        if (is_sprint) update->bind(4, std::int64_t{*is_sprint ? 1 : 0}); else update->bind_null(4);
        if (auto s = update->run(); !s) return s;
        // Without `tasks`, touched stays empty and the tag's tasks are not published.
        if (!tasks) return ok_status();
        // Must be read before set_tag_tasks clears the membership. Tasks that lose the tag have
        // changed as much as those that gain it, so both groups are collected for publishing.
        auto before = tasks_with_tag(tx, id);
        if (!before) return Error{before.error()};
        touched = std::move(*before);
        touched.insert(touched.end(), tasks->begin(), tasks->end());
        // isSprint may be missing from the call, so the kind is read back from the row after the
        // update; it decides where set_tag_tasks writes.
        auto kind = tx.prepare("SELECT is_sprint FROM tags WHERE id = ?1");
        if (!kind || !kind->bind(1, id).step()) return Error{"tag vanished"};
        return set_tag_tasks(tx, id, kind->integer(0) != 0, *tasks);
    });
    if (!status) return internal_error();
    // unique removes just neighbouring repeats, so the ids are sorted first: A, B before and B, C
    // after become A, B, B, C and then A, B, C.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    publish_tag(bus(p), db, id);
    publish_tasks(bus(p), db, touched);
    return tag_answer(db, id);
}

FieldValue del_tag(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    std::string id = arg_text(p, "id");
    if (!tag_space(db, caller.id(), id)) return not_allowed();
    std::vector<std::string> cleared;
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        // Collected while the links still exist; once they are cleared, nothing would tell which
        // tasks to publish.
        auto carrying = tasks_with_tag(tx, id);
        if (!carrying) return Error{carrying.error()};
        cleared = std::move(*carrying);
        // The tasks change too: stamped first, while the rows still tell which they are.
        const std::string stamp = std::string("UPDATE tasks SET updated_at = ") + kNow +
                                  " WHERE sprint_id = ?1 OR id IN (SELECT task_id FROM task_tags WHERE tag_id = ?1)";
        // Runs in this order with the tag as ?1 in each statement. Both kinds of link are cleared
        // whatever the tag is, so its kind need not be read.
        for (const std::string& sql : {stamp, std::string("UPDATE tasks SET sprint_id = NULL WHERE sprint_id = ?1"),
                                       std::string("DELETE FROM task_tags WHERE tag_id = ?1")}) {
            auto clear = tx.prepare(sql);
            if (!clear) return Error{clear.error()};
            if (auto s = clear->bind(1, id).run(); !s) return s;
        }
        // The tag row itself remains and is marked in the same transaction, so a failure cannot
        // leave a live tag stripped of its tasks.
        auto remove = tx.prepare(std::string("UPDATE tags SET deleted_at = ") + kNow + " WHERE id = ?1");
        if (!remove) return Error{remove.error()};
        return remove->bind(1, id).run();
    });
    if (!status) return internal_error();
    // Reached after a successful transaction; the tag goes out first, then the tasks that carried
    // it.
    publish_tag(bus(p), db, id);
    publish_tasks(bus(p), db, cleared);
    return tag_answer(db, id);
}

FieldValue sub_tag(const ResolveParams& p) {
    // An event is passed on just to a signed-in viewer it is addressed to, by user and current
    // team; for others it is dropped silently.
    if (!p.viewer() || !addressed_to(p.parent, p.viewer()->user_id, p.viewer()->team_id)) return FieldValue::skip();
    return FieldValue::borrow(p.parent);
}

}  // namespace

Status register_tag_resolvers(graphql::Resolvers& r) {
    // The five calls run while the list is built, so a failure does not stop the later ones from
    // registering; the loop then reports the first failure.
    for (auto s : {r.query("getTags", get_tags), r.mutation("setTag", set_tag), r.mutation("ediTag", edi_tag),
                   r.mutation("delTag", del_tag), r.subscription("subTag", sub_tag)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::spaces
