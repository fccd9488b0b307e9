// Registering, editing and deleting files. A record only ever names an object the caller may
// read (files/object_scope.h), in a space, folder or task they can reach. Deleting is soft: the
// file moves to recently deleted for 30 days.
#include <cmath>

#include "app/secrets.h"
#include "docs/doc_access.h"
#include "files/file_access.h"
#include "files/file_input.h"
#include "files/file_record.h"
#include "files/file_support.h"
#include "files/files.h"
#include "files/object_removal.h"
#include "files/object_scope.h"
#include "files/retention.h"
#include "tasks/space_access.h"
#include "tasks/task_access.h"

namespace qv::files {
namespace {

// Reads the row back so that the client gets what was stored, not what it sent. A missing record
// counts as an internal error because the write has just succeeded.
FieldValue answer_file(storage::Database& db, const std::string& id) {
    auto record = file_record(db, id);
    return record ? FieldValue::own(std::move(*record)) : accounts::internal_error();
}

// An empty string is stored as NULL too, so optional columns have one form of "absent".
void bind_or_null(storage::Statement& q, int index, const std::optional<std::string>& value) {
    if (value && !value->empty()) {
        q.bind(index, *value);
    } else {
        q.bind_null(index);
    }
}

// The name is trimmed before it is measured, so one made of blanks is refused. The limit counts
// bytes, so a UTF-8 name with accented letters reaches it with fewer characters.
Result<std::string> file_name(const ResolveParams& p) {
    std::string name = trimmed(text_arg(p, "name"));
    if (name.empty() || name.size() > kMaxName) return refusal("Invalid file name");
    return name;
}

// A folder of the files tree of `project`, alive.
Status folder_in(storage::Database& db, const std::string& folder, const std::string& project) {
    // One message covers a missing folder, a deleted one, one of another space and one of the
    // documents tree, so the answer doesn't tell which it was. Access isn't tested here: the
    // caller must have settled first that the viewer may reach `project`.
    auto row = find_folder(db, folder);
    if (!row || row->deleted || row->project_id != project || row->type != "files") return refusal("Folder not found");
    return ok_status();
}

// On success `project` is set in each branch; an unset `task` or `folder` ends up as NULL in the
// row.
struct Placement {
    std::string project;
    std::optional<std::string> task;
    std::optional<std::string> folder;
};

// Where a new file goes: a task's space (the space sent must be the same), else the space sent,
// else the caller's personal space; in a folder of that space when one is sent.
Result<Placement> placement(storage::Database& db, const ResolveParams& p, const std::string& me, const std::string& team) {
    Placement place;
    if (sent_value(p, "privat")) return refusal("Files of conversations are not kept here");
    // The task decides the space. For a task in space A, sending project A or no project passes,
    // while sending project B is refused rather than overruled.
    if (sent_value(p, "task")) {
        auto task = tasks::task_for_viewer(db, text_arg(p, "task"), me);
        if (!task) return refusal("Task not found");
        place.task = task->id;
        place.project = task->project_id;
        if (sent_value(p, "project") && text_arg(p, "project") != place.project) return refusal("The file must be in its task's space");
    } else if (sent_value(p, "project")) {
        place.project = text_arg(p, "project");
        if (!docs::space_open_to(db, place.project, me)) return refusal(accounts::kNotAllowed);
    } else {
        place.project = tasks::personal_space(db, me, team);
        if (place.project.empty()) return refusal(accounts::kNotAllowed);
    }
    // Comes last because the folder is checked against the space chosen above, whichever branch
    // chose it.
    if (sent_value(p, "folder")) {
        place.folder = text_arg(p, "folder");
        if (auto s = folder_in(db, *place.folder, place.project); !s) return Error{s.error()};
    }
    return place;
}

// Arguments that can be judged alone are checked before the transaction opens; what depends on
// stored rows (team, location, thumbnail, placement) is checked inside it, together with the
// insert. The file is published and answered once the transaction has succeeded.
FieldValue set_file(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    auto name = file_name(p);
    if (!name) return failure_answer(name.error());
    const std::string code = text_arg(p, "code");
    if (!valid_code(code)) return FieldValue::error("Invalid file code");
    const std::string type = normalized_type(text_arg(p, "type"));
    if (type.empty()) return FieldValue::error("Invalid file type");
    if (!p.args["size"].is_number()) return FieldValue::error("Invalid file size");
    const double size = p.args["size"].get<double>();
    // The isfinite test is needed for NaN, which compares false against both bounds and would
    // otherwise pass. Zero is allowed.
    if (!std::isfinite(size) || size < 0 || size > kMaxFileBytes) return FieldValue::error("Invalid file size");
    // int_arg gives nullopt for a value that isn't an integer as well as for a missing one, so a
    // duration of 1.5 is stored as NULL, while -1 is refused.
    auto duration = int_arg(p, "duration");
    if (duration && (*duration < 0 || *duration > 1'000'000)) return FieldValue::error("Invalid duration");
    std::string category = text_arg(p, "category");
    // rfind with position 0 is a prefix test: "image/png" and "video/mp4" become "media",
    // "application/pdf" becomes "document". A category that was sent is kept and has to pass the
    // check below.
    if (category.empty()) category = type.rfind("image/", 0) == 0 || type.rfind("video/", 0) == 0 ? "media" : "document";
    if (!valid_category(category)) return FieldValue::error("Invalid category");
    const std::string location = text_arg(p, "location");
    // Made outside the transaction because the publication and the answer need it afterwards.
    const std::string id = app::new_server_id();

    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        std::string team = tasks::current_team(tx, me);
        if (team.empty()) return refusal(accounts::kNotAllowed);
        // A record opens its object to every reader of the file, so only an object the caller
        // may read already can be recorded.
        if (!location_allowed(location, team) || !object_readable(tx, location, me)) return refusal("Invalid file location");
        auto thumbnail = thumbnail_value(text_arg(p, "base64"), location);
        if (!thumbnail) return refusal(thumbnail.error());
        auto place = placement(tx, p, me, team);
        if (!place) return Error{place.error()};
        // ?15 is used twice, so a new file has equal created_at and updated_at. `shared` starts at
        // 0 whatever the client sends; ediFile is where it can be changed.
        auto q = tx.prepare(
            "INSERT INTO files (id, team_id, project_id, folder_id, task_id, author_id, name, type, size, code, location, base64, "
            "duration, category, shared, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0, ?15, ?15)");
        if (!q) return Error{q.error()};
        q->bind(1, id).bind(2, team).bind(3, place->project).bind(6, me).bind(7, *name).bind(8, type).bind(9, size);
        q->bind(10, code).bind(11, location).bind(14, category).bind(15, tasks::now_iso());
        bind_or_null(*q, 4, place->folder);
        bind_or_null(*q, 5, place->task);
        bind_or_null(*q, 12, *thumbnail);
        if (duration) {
            q->bind(13, *duration);
        } else {
            q->bind_null(13);
        }
        return q->run();
    });
    if (!status) return failure_answer(status.error());
    publish_file(bus_of(p), **db, id);
    return answer_file(**db, id);
}

// Only the fields sent change. A move to another space leaves the folder (and the task, which
// stays in its own space) unless a folder of the new space is sent with it; `folder` null moves
// the file to its space's root.
FieldValue edi_file(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string id = text_arg(p, "file");
    // Filled inside the transaction and used after it: once the row is updated, the old space
    // can't be read from it any more.
    std::string previous_project;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = file_for_viewer(tx, id, me);
        if (!row) return refusal("File not found");
        previous_project = row->project_id;
        // Each field sent gets its own UPDATE in the same transaction, so a refusal on a later
        // field also undoes the earlier ones. An empty value writes NULL, which is how a folder is
        // cleared.
        auto run = [&](const char* sql, const std::optional<std::string>& value) -> Status {
            auto q = tx.prepare(sql);
            if (!q) return Error{q.error()};
            q->bind(1, id);
            bind_or_null(*q, 2, value);
            return q->run();
        };
        if (sent(p, "name")) {
            auto name = file_name(p);
            if (!name) return Error{name.error()};
            if (auto s = run("UPDATE files SET name = ?2 WHERE id = ?1", *name); !s) return s;
        }
        if (sent_value(p, "shared")) {
            const char* sql = p.args["shared"].get<bool>() ? "UPDATE files SET shared = 1 WHERE id = ?1" : "UPDATE files SET shared = 0 WHERE id = ?1";
            if (auto s = run(sql, std::nullopt); !s) return s;
        }
        std::string project = row->project_id;
        // Sending the space the file is already in is no move, so its folder and task are kept.
        if (sent_value(p, "project") && text_arg(p, "project") != row->project_id) {
            project = text_arg(p, "project");
            if (!docs::space_open_to(tx, project, me)) return refusal(accounts::kNotAllowed);
            // Must run before the folder step. Take a file in space A, folder f1, task t1: sending
            // project B leaves it in B with neither. If folder f2 is sent too, the next step
            // checks f2 against B and then sets it; in the other order this update would wipe it
            // again.
            if (auto s = run("UPDATE files SET project_id = ?2, folder_id = NULL, task_id = NULL WHERE id = ?1", project); !s) return s;
        }
        // Two tests tell three cases apart: no `folder` argument leaves the folder alone, an
        // explicit null leaves `folder` unset and so writes NULL, and an id is checked and
        // written.
        if (sent(p, "folder")) {
            std::optional<std::string> folder;
            if (sent_value(p, "folder")) {
                folder = text_arg(p, "folder");
                if (auto s = folder_in(tx, *folder, project); !s) return s;
            }
            if (auto s = run("UPDATE files SET folder_id = ?2 WHERE id = ?1", folder); !s) return s;
        }
        // Runs even when no other field was sent, so an accepted edit always renews updated_at.
        return run("UPDATE files SET updated_at = ?2 WHERE id = ?1", tasks::now_iso());
    });
    if (!status) return failure_answer(status.error());
    // The old space is passed along so that publish_file can tell members who lost the file. If
    // the space didn't change, the two ids match and one message goes out.
    publish_file(bus_of(p), **db, id, previous_project);
    return answer_file(**db, id);
}

FieldValue del_file(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string id = text_arg(p, "file");
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        if (!file_for_viewer(tx, id, p.viewer()->user_id)) return refusal("File not found");
        // The row stays, so the publication and the answer below can still read it, now with
        // `deletedAt` filled.
        auto q = tx.prepare("UPDATE files SET deleted_at = ?2, updated_at = ?2 WHERE id = ?1");
        if (!q) return Error{q.error()};
        if (auto s = q->bind(1, id).bind(2, tasks::now_iso()).run(); !s) return s;
        // Shares the transaction with the deletion: if the purge fails, the file isn't marked as
        // deleted either.
        return purge_expired_files(tx);
    });
    if (!status) return failure_answer(status.error());
    // Removing stored objects can't be rolled back, so the sweep waits until the transaction has
    // succeeded. It logs its own failures and doesn't change the answer.
    sweep_removed_objects(p);
    publish_file(bus_of(p), **db, id);
    return answer_file(**db, id);
}

}  // namespace

Status register_file_writes(graphql::Resolvers& r) {
    // The braced list is built before the loop starts, so all three registrations are attempted
    // even if the first fails; the first error in list order is returned.
    for (auto s : {r.mutation("setFile", set_file), r.mutation("ediFile", edi_file), r.mutation("delFile", del_file)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::files
