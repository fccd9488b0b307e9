// Creating, editing, duplicating and deleting documents. Creating with a description stores it
// for the collaboration service to turn into the room's first state (once, on the server, so
// two editors can never both seed); duplicating copies the room's stored state; deleting is soft
// and purging removes the room.
#include <algorithm>

#include "app/secrets.h"
#include "collab/doc_record.h"
#include "collab/room_store.h"
#include "docs/doc_access.h"
#include "docs/doc_live.h"
#include "docs/doc_support.h"
#include "docs/docs.h"
#include "docs/retention.h"
#include "storage/record_ids.h"
#include "tasks/space_access.h"

namespace qv::docs {
namespace {

constexpr std::size_t kMaxTitle = 500;
constexpr std::size_t kMaxDescription = 4 * 1024 * 1024;

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

FieldValue answer_doc(storage::Database& db, const std::string& id) {
    auto record = collab::doc_record(db, id);
    return record ? FieldValue::own(std::move(*record)) : accounts::internal_error();
}

void bind_optional(storage::Statement& q, int index, const std::optional<std::string>& value) {
    if (value) {
        q.bind(index, *value);
    } else {
        q.bind_null(index);
    }
}

// The space a new document goes to: the one asked for when the viewer has joined it, else
// their personal space.
Result<std::string> target_space(storage::Database& db, const ResolveParams& p, const std::string& me) {
    if (sent_value(p, "project")) {
        std::string project = text_arg(p, "project");
        if (!space_open_to(db, project, me)) return refusal(accounts::kNotAllowed);
        return project;
    }
    std::string team = tasks::current_team(db, me);
    std::string personal = team.empty() ? std::string() : tasks::personal_space(db, me, team);
    if (personal.empty()) return refusal(accounts::kNotAllowed);
    return personal;
}

// A document's folder is a live documents folder of the space the document is in: any other
// would hide the document from its space's tree.
Result<std::optional<std::string>> folder_arg(storage::Database& db, const ResolveParams& p, const std::string& space) {
    if (!sent_value(p, "folder")) return std::optional<std::string>{};
    std::string folder = text_arg(p, "folder");
    if (!valid_id(folder)) return refusal("Invalid folder id");
    auto q = db.prepare(
        "SELECT 1 FROM folders WHERE id = ?1 AND project_id = ?2 AND type = 'docs' AND deleted_at IS NULL");
    if (!q) return Error{q.error()};
    if (!q->bind(1, folder).bind(2, space).step()) return refusal("Folder not found");
    return std::optional<std::string>{folder};
}

// A create sent again (a retry after a lost answer) returns the document it made; an id taken
// by anything else is refused.
FieldValue set_workspace(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    std::string id = sent_value(p, "id") ? text_arg(p, "id") : app::new_server_id();
    if (!valid_id(id)) return FieldValue::error("Invalid document id");
    std::string title = trimmed(text_arg(p, "title"));
    if (title.size() > kMaxTitle) return FieldValue::error("Title is too long");
    std::optional<std::string> description;
    if (sent_value(p, "description")) description = text_arg(p, "description");
    if (description && description->size() > kMaxDescription) return FieldValue::error("Description is too large");
    std::optional<std::string> cover;
    if (sent_value(p, "cover") && !text_arg(p, "cover").empty()) cover = text_arg(p, "cover");

    bool replay = false;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto space = target_space(tx, p, me);
        if (!space) return Error{space.error()};
        auto folder = folder_arg(tx, p, *space);
        if (!folder) return Error{folder.error()};
        if (auto existing = find_doc(tx, id)) {
            replay = existing->author_id == me && !existing->deleted && existing->project_id == *space;
            return replay ? ok_status() : refusal("A document with this id already exists");
        }
        // Ids are one namespace across kinds: an id another kind of record holds is refused too.
        auto taken = storage::record_id_taken(tx, id);
        if (!taken) return Error{taken.error()};
        if (*taken) return refusal(std::string(storage::kIdInUse));
        auto team = tasks::find_space(tx, *space);
        if (!team) return refusal(accounts::kNotAllowed);
        auto q = tx.prepare(
            "INSERT INTO docs (id, team_id, project_id, folder_id, author_id, title, cover, description, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)");
        if (!q) return Error{q.error()};
        q->bind(1, id).bind(2, team->team_id).bind(3, *space).bind(5, me).bind(6, title).bind(9, now_iso());
        bind_optional(*q, 4, *folder);
        bind_optional(*q, 7, cover);
        bind_optional(*q, 8, description);
        return q->run();
    });
    if (!status) return failure_answer(status.error());
    if (!replay) publish_doc(bus_of(p), **db, id);
    return answer_doc(**db, id);
}

// Only the fields sent change. `emoji` and `cover` are cleared by null; an empty text leaves
// them as they are. Moving to another space drops the folder (folders belong to one space).
FieldValue update_wall(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string id = text_arg(p, "wall");
    std::string previous_project;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = doc_for_viewer(tx, id, me);
        if (!row) return refusal("Document not found");
        previous_project = row->project_id;
        auto set = [&](const char* sql, const std::optional<std::string>& value) -> Status {
            auto q = tx.prepare(sql);
            if (!q) return Error{q.error()};
            q->bind(1, id);
            bind_optional(*q, 2, value);
            return q->run();
        };
        if (sent(p, "title")) {
            std::string title = trimmed(text_arg(p, "title"));
            if (title.size() > kMaxTitle) return refusal("Title is too long");
            if (auto s = set("UPDATE docs SET title = ?2 WHERE id = ?1", title); !s) return s;
        }
        for (const char* field : {"emoji", "cover"}) {
            if (!sent(p, field)) continue;
            std::optional<std::string> value;
            if (sent_value(p, field)) {
                value = text_arg(p, field);
                if (value->empty()) continue;
            }
            auto sql = std::string("UPDATE docs SET ") + field + " = ?2 WHERE id = ?1";
            if (auto s = set(sql.c_str(), value); !s) return s;
        }
        if (sent_value(p, "description")) {
            std::string description = text_arg(p, "description");
            if (description.size() > kMaxDescription) return refusal("Description is too large");
            if (auto s = set("UPDATE docs SET description = ?2 WHERE id = ?1", description); !s) return s;
        }
        if (sent_value(p, "shared")) {
            auto q = tx.prepare("UPDATE docs SET shared = ?2 WHERE id = ?1");
            if (!q) return Error{q.error()};
            if (auto s = q->bind(1, id).bind(2, std::int64_t{p.args["shared"].get<bool>() ? 1 : 0}).run(); !s) return s;
        }
        std::string space = row->project_id;
        if (sent_value(p, "project") && text_arg(p, "project") != row->project_id) {
            std::string project = text_arg(p, "project");
            if (!space_open_to(tx, project, me)) return refusal(accounts::kNotAllowed);
            if (auto s = set("UPDATE docs SET project_id = ?2, folder_id = NULL WHERE id = ?1", project); !s) return s;
            space = project;
        }
        if (sent(p, "folder")) {
            auto folder = folder_arg(tx, p, space);
            if (!folder) return Error{folder.error()};
            if (auto s = set("UPDATE docs SET folder_id = ?2 WHERE id = ?1", *folder); !s) return s;
        }
        return set("UPDATE docs SET updated_at = ?2 WHERE id = ?1", now_iso());
    });
    if (!status) return failure_answer(status.error());
    publish_doc(bus_of(p), **db, id, previous_project);
    return answer_doc(**db, id);
}

// The copy is the viewer's, in the same space and folder, with the room's stored state copied
// after the row commits (a copy whose room copy failed still opens, from its description).
FieldValue duplicate_workspace(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string source = text_arg(p, "id");
    const std::string id = app::new_server_id();
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        if (!doc_for_viewer(tx, source, me)) return refusal("Document not found");
        auto q = tx.prepare(
            "INSERT INTO docs (id, team_id, project_id, folder_id, task_id, author_id, title, emoji, cover, shared, "
            "description, preview, created_at, updated_at) "
            "SELECT ?2, team_id, project_id, folder_id, task_id, ?3, "
            "CASE WHEN title = '' THEN 'Untitled' ELSE title END || ' copy', emoji, cover, shared, description, preview, ?4, ?4 "
            "FROM docs WHERE id = ?1");
        if (!q) return Error{q.error()};
        return q->bind(1, source).bind(2, id).bind(3, me).bind(4, now_iso()).run();
    });
    if (!status) return failure_answer(status.error());
    if (auto copied = collab::copy_room(store_of(p), {collab::RoomKind::doc, source}, {collab::RoomKind::doc, id}); !copied) {
        log::error("docs.copy_room_failed", {{"error", copied.error()}});
    }
    publish_doc(bus_of(p), **db, id);
    return answer_doc(**db, id);
}

// Soft: the document moves to recently deleted for 30 days; documents past that are purged
// with their rooms on the way.
FieldValue del_workspace(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string id = text_arg(p, "wall");
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        if (!doc_for_viewer(tx, id, p.viewer()->user_id)) return refusal("Document not found");
        auto q = tx.prepare("UPDATE docs SET deleted_at = ?2, updated_at = ?2 WHERE id = ?1");
        if (!q) return Error{q.error()};
        return q->bind(1, id).bind(2, now_iso()).run();
    });
    if (!status) return failure_answer(status.error());
    if (auto purged = purge_expired_docs(store_of(p)); !purged) {
        log::error("docs.purge_failed", {{"error", purged.error()}});
    }
    publish_doc(bus_of(p), **db, id);
    return answer_doc(**db, id);
}

}  // namespace

Status register_doc_writes(graphql::Resolvers& r) {
    for (auto s : {r.mutation("setWorkspace", set_workspace), r.mutation("updateWall", update_wall),
                   r.mutation("duplicateWorkspace", duplicate_workspace), r.mutation("delWorkspace", del_workspace)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::docs
