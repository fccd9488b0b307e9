// Reading documents: the lists (`getWalls`), one document (`getWall`), and the per-viewer
// filter of "subDoc" deliveries.
#include <algorithm>

#include "collab/doc_record.h"
#include "docs/doc_access.h"
#include "docs/doc_support.h"
#include "docs/docs.h"
#include "tasks/space_access.h"

namespace qv::docs {
namespace {

constexpr std::int64_t kDefaultPage = 20;
constexpr std::int64_t kMaxPage = 100;

FieldValue records_answer(storage::Database& db, const std::vector<std::string>& ids) {
    std::vector<FieldValue> items;
    for (const auto& id : ids) {
        if (auto record = collab::doc_record(db, id)) items.push_back(FieldValue::own(std::move(*record)));
    }
    return FieldValue::list(std::move(items));
}

std::vector<std::string> ids_of(storage::Statement& q) {
    std::vector<std::string> ids;
    while (q.step()) ids.push_back(q.text(0));
    return ids;
}

// Scoped to a folder or a space, every document of it (a space's list holds those outside
// folders; folders list their own). Unscoped, the documents of every space the viewer has
// joined and of their team as a whole, newest first, one page at a time.
FieldValue get_walls(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string& me = p.viewer()->user_id;
    std::string team = tasks::current_team(**db, me);
    if (team.empty()) return accounts::not_allowed();
    auto spaces = open_spaces(**db, me);
    json space_list = spaces;

    if (sent_value(p, "folder")) {
        auto q = (*db)->prepare(
            "SELECT d.id FROM docs d WHERE d.folder_id = ?1 AND d.deleted_at IS NULL AND d.team_id = ?2 AND "
            "(d.project_id IS NULL OR d.project_id IN (SELECT value FROM json_each(?3))) ORDER BY d.updated_at DESC, d.id");
        if (!q) return accounts::internal_error();
        q->bind(1, text_arg(p, "folder")).bind(2, team).bind(3, space_list.dump());
        return records_answer(**db, ids_of(*q));
    }
    if (sent_value(p, "project")) {
        std::string project = text_arg(p, "project");
        if (std::find(spaces.begin(), spaces.end(), project) == spaces.end()) return accounts::not_allowed();
        auto q = (*db)->prepare(
            "SELECT id FROM docs WHERE project_id = ?1 AND folder_id IS NULL AND deleted_at IS NULL "
            "ORDER BY updated_at DESC, id");
        if (!q) return accounts::internal_error();
        q->bind(1, project);
        return records_answer(**db, ids_of(*q));
    }
    std::int64_t limit = kDefaultPage;
    if (sent_value(p, "limit") && p.args["limit"].is_number_integer()) limit = p.args["limit"].get<std::int64_t>();
    limit = std::clamp<std::int64_t>(limit, 0, kMaxPage);
    std::int64_t offset = 0;
    if (sent_value(p, "offset") && p.args["offset"].is_number_integer()) offset = std::max<std::int64_t>(0, p.args["offset"].get<std::int64_t>());
    auto q = (*db)->prepare(
        "SELECT id FROM docs WHERE team_id = ?1 AND deleted_at IS NULL AND "
        "(project_id IS NULL OR project_id IN (SELECT value FROM json_each(?2))) "
        "ORDER BY updated_at DESC, id LIMIT ?3 OFFSET ?4");
    if (!q) return accounts::internal_error();
    q->bind(1, team).bind(2, space_list.dump()).bind(3, limit).bind(4, offset);
    return records_answer(**db, ids_of(*q));
}

// A document that is missing, deleted or out of the viewer's reach answers null, which the
// non-null field turns into the error the client reads as "gone".
FieldValue get_wall(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    auto row = doc_for_viewer(**db, text_arg(p, "id"), p.viewer()->user_id);
    if (!row) return FieldValue::null();
    auto record = collab::doc_record(**db, row->id);
    return record ? FieldValue::own(std::move(*record)) : FieldValue::null();
}

FieldValue sub_doc(const ResolveParams& p) {
    if (!p.viewer()) return FieldValue::skip();
    auto team = p.parent.find("_team");
    auto audience = p.parent.find("_audience");
    if (team == p.parent.end() || *team != text_arg(p, "team") || audience == p.parent.end()) return FieldValue::skip();
    for (const auto& id : *audience) {
        if (id == p.viewer()->user_id) return FieldValue::borrow(p.parent);
    }
    return FieldValue::skip();
}

}  // namespace

Status register_doc_reads(graphql::Resolvers& r) {
    for (auto s : {r.query("getWalls", get_walls), r.query("getWall", get_wall), r.subscription("subDoc", sub_doc)}) {
        if (!s) return s;
    }
    return ok_status();
}

Status register_doc_resolvers(graphql::Resolvers& r, const Settings& settings) {
    auto signer = app::storage_signer(settings);
    if (!signer) return Error{"storage signer: " + signer.error()};
    for (auto s : {register_doc_reads(r), register_doc_writes(r),
                   register_upload_resolvers(r, std::make_shared<const app::StorageSigner>(std::move(*signer)))}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::docs
