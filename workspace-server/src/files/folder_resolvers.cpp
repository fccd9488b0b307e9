// Folders of a space's files or documents tree: listing a level, one folder, create, rename and
// delete (soft, 30 days; what is inside is hidden with the folder, comes back with it, and is
// purged with it).
#include <algorithm>

#include "app/secrets.h"
#include "docs/doc_access.h"
#include "files/file_access.h"
#include "files/file_input.h"
#include "files/file_record.h"
#include "files/file_support.h"
#include "files/files.h"
#include "tasks/space_access.h"

namespace qv::files {
namespace {

// Root folders have level 0 and a child may reach level 32, so a chain can hold 33 folders. A
// parent at level 32 takes no children.
constexpr int kMaxDepth = 32;

// Reads the row back after a write, so a missing record is an internal error here, whereas
// get_folder answers null for it.
FieldValue answer_folder(storage::Database& db, const std::string& id) {
    auto record = folder_record(db, id);
    return record ? FieldValue::own(std::move(*record)) : accounts::internal_error();
}

Result<std::string> folder_name(const ResolveParams& p) {
    std::string name = trimmed(text_arg(p, "name"));
    if (name.empty() || name.size() > kMaxName) return refusal("Invalid folder name");
    return name;
}

// A missing type means the files tree. Other text is passed through as it is, so set_folder has to
// check it.
std::string folder_type(const ResolveParams& p) {
    std::string type = text_arg(p, "type");
    return type.empty() ? "files" : type;
}

FieldValue get_folder(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    // A folder the viewer can't reach gives null, not an error, the same answer as when its record
    // can't be read.
    auto row = folder_for_viewer(**db, text_arg(p, "folder"), p.viewer()->user_id);
    if (!row) return FieldValue::null();
    auto record = folder_record(**db, row->id);
    return record ? FieldValue::own(std::move(*record)) : FieldValue::null();
}

// One level: the children of `folder`, or the root folders of `project`; by type when sent.
FieldValue get_folders(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string& me = p.viewer()->user_id;
    // An empty `parent` stands for the root level in the query below.
    std::string parent, project;
    // `folder` wins over `project`: the space is taken from the folder's own row, and a project
    // sent with it is ignored.
    if (sent_value(p, "folder")) {
        auto row = folder_for_viewer(**db, text_arg(p, "folder"), me);
        if (!row) return accounts::not_allowed();
        parent = row->id;
        project = row->project_id;
    } else if (sent_value(p, "project")) {
        project = text_arg(p, "project");
        if (!docs::space_open_to(**db, project, me)) return accounts::not_allowed();
    } else {
        // With neither argument there is no level to list, so the answer is an empty list rather
        // than an error.
        return FieldValue::list({});
    }
    // With ?2 = '' the first branch matches root folders, whose parent_id is NULL; with ?2 = 'f1'
    // it is off and only children of f1 match. An empty ?3 turns the type filter off. Folders come
    // newest first, and rowid settles equal timestamps.
    auto q = (*db)->prepare(
        "SELECT id FROM folders WHERE project_id = ?1 AND deleted_at IS NULL AND "
        "((?2 = '' AND parent_id IS NULL) OR parent_id = ?2) AND (?3 = '' OR type = ?3) ORDER BY created_at DESC, rowid DESC");
    if (!q) return accounts::internal_error();
    q->bind(1, project).bind(2, parent).bind(3, sent_value(p, "type") ? text_arg(p, "type") : std::string());
    std::vector<FieldValue> items;
    // The ids are collected first, so the listing has been read to its end before folder_record
    // prepares a statement for each folder. A record that can't be read is left out of the list.
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    for (const auto& id : ids) {
        if (auto record = folder_record(**db, id)) items.push_back(FieldValue::own(std::move(*record)));
    }
    return FieldValue::list(std::move(items));
}

FieldValue set_folder(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    auto name = folder_name(p);
    if (!name) return failure_answer(name.error());
    const std::string type = folder_type(p);
    if (type != "files" && type != "docs") return FieldValue::error("Invalid folder type");
    const std::string id = app::new_server_id();
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        const std::string project = text_arg(p, "project");
        // The space row is needed for its team_id: a folder belongs to the team of its space,
        // whereas setFile stores the caller's current team.
        auto space = tasks::find_space(tx, project);
        if (!space || !docs::space_open_to(tx, project, me)) return refusal(accounts::kNotAllowed);
        std::int64_t level = 0;
        std::string parent;
        if (sent_value(p, "folder")) {
            auto row = folder_for_viewer(tx, text_arg(p, "folder"), me);
            // A parent must share both space and type, so a documents folder can't hang under a
            // files folder and a branch can't cross into another space.
            if (!row || row->project_id != project || row->type != type) return refusal("Folder not found");
            if (row->level + 1 > kMaxDepth) return refusal("Folders are nested too deep");
            parent = row->id;
            // The level is stored, not computed when read: a parent at level 2 gives 3, and
            // without a parent it stays 0.
            level = row->level + 1;
        }
        std::string task = sent_value(p, "task") ? text_arg(p, "task") : std::string();
        // NULLIF turns an empty parent or task into NULL, so plain strings can be bound.
        // get_folders depends on this, since it finds root folders by parent_id IS NULL.
        auto q = tx.prepare(
            "INSERT INTO folders (id, team_id, project_id, parent_id, task_id, type, name, level, author_id, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, NULLIF(?4, ''), NULLIF(?5, ''), ?6, ?7, ?8, ?9, ?10, ?10)");
        if (!q) return Error{q.error()};
        if (!task.empty() && !valid_id(task)) return refusal("Invalid task id");
        return q->bind(1, id).bind(2, space->team_id).bind(3, project).bind(4, parent).bind(5, task).bind(6, type)
            .bind(7, *name).bind(8, level).bind(9, me).bind(10, tasks::now_iso()).run();
    });
    if (!status) return failure_answer(status.error());
    publish_folder(bus_of(p), **db, id);
    return answer_folder(**db, id);
}

// Name and updated_at are all that change. Parent, space and level stay, so the stored levels of
// the folders below remain right.
FieldValue edi_folder(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string id = text_arg(p, "folder");
    auto name = folder_name(p);
    if (!name) return failure_answer(name.error());
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        if (!folder_for_viewer(tx, id, p.viewer()->user_id)) return refusal("Folder not found");
        auto q = tx.prepare("UPDATE folders SET name = ?2, updated_at = ?3 WHERE id = ?1");
        if (!q) return Error{q.error()};
        return q->bind(1, id).bind(2, *name).bind(3, tasks::now_iso()).run();
    });
    if (!status) return failure_answer(status.error());
    publish_folder(bus_of(p), **db, id);
    return answer_folder(**db, id);
}

FieldValue del_folder(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string id = text_arg(p, "folder");
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        if (!folder_for_viewer(tx, id, p.viewer()->user_id)) return refusal("Folder not found");
        // Just this row is stamped. Subfolders and files inside keep their own deleted_at, so one
        // that was deleted earlier by itself remains distinguishable from those hidden with the
        // folder.
        auto q = tx.prepare("UPDATE folders SET deleted_at = ?2, updated_at = ?2 WHERE id = ?1");
        if (!q) return Error{q.error()};
        return q->bind(1, id).bind(2, tasks::now_iso()).run();
    });
    if (!status) return failure_answer(status.error());
    // folder_record also returns deleted rows, so subscribers and the caller get the folder with
    // `deletedAt` set.
    publish_folder(bus_of(p), **db, id);
    return answer_folder(**db, id);
}

}  // namespace

Status register_folder_resolvers(graphql::Resolvers& r) {
    // As with the file mutations, the whole list is evaluated before the first status is looked
    // at, and the first failure is what start-up gets back.
    for (auto s : {r.query("getFolder", get_folder), r.query("getFolders", get_folders), r.mutation("setFolder", set_folder),
                   r.mutation("ediFolder", edi_folder), r.mutation("delFolder", del_folder)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::files
