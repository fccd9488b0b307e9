// Deleted documents. A document is listed to whoever could open it were it alive: the joined
// members of its space (alive, in the viewer's current team), or the team's members when it
// belongs to no space.
#include "docs/doc_live.h"
#include "trash/deleted_kind.h"

namespace qv::trash {
namespace {

// Keeps SQL NULL as JSON null, so an unset color or logo does not turn into a text value.
nlohmann::json nullable(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json(q.text(column));
}

nlohmann::json kept(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    nlohmann::json items = nlohmann::json::array();
    if (team_id.empty()) return items;
    // The LEFT JOIN keeps documents that belong to no space, for which the p columns are NULL.
    // Such a document is matched by team alone and user_id plays no part, so team_id must be a
    // team the viewer belongs to.
    auto q = db.prepare(
        "SELECT d.id, d.title, d.deleted_at, p.id, p.name, p.color, p.logo FROM docs d LEFT JOIN projects p ON p.id = d.project_id "
        "WHERE d.team_id = ?2 AND d.deleted_at IS NOT NULL AND d.deleted_at >= ?3 AND (d.project_id IS NULL OR "
        "(p.team_id = ?2 AND p.deleted_at IS NULL AND EXISTS (SELECT 1 FROM project_members m WHERE m.project_id = p.id "
        "AND m.user_id = ?1 AND m.is_auth = 1))) ORDER BY d.deleted_at DESC, d.id");
    if (!q) return items;
    q->bind(1, user_id).bind(2, team_id).bind(3, kept_since());
    while (q->step()) {
        nlohmann::json project;
        // p.id is NULL only for a document without a space; project then stays JSON null.
        if (!q->is_null(3)) {
            project = {{"__typename", "Project"}, {"id", q->text(3)}, {"name", q->text(4)},
                       {"color", nullable(*q, 5)}, {"logo", nullable(*q, 6)}};
        }
        items.push_back(deleted_item(q->text(0), "doc", q->text(1), q->text(2), std::move(project)));
    }
    return items;
}

Result<std::vector<std::string>> restore(storage::Database& tx, const std::string& id) {
    // The deleted_at test leaves updated_at of a live document untouched.
    auto revive = tx.prepare(
        "UPDATE docs SET deleted_at = NULL, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id = ?1 "
        "AND deleted_at IS NOT NULL");
    if (!revive) return Error{revive.error()};
    if (auto s = revive->bind(1, id).run(); !s) return Error{s.error()};
    return std::vector<std::string>{id};
}

Status purge(storage::Database& tx, const std::string& id) { return purge_doc_rows(tx, id); }

Status purge_expired(storage::Database& tx) {
    // The strict < complements the >= in kept: a document deleted exactly at the cutoff is still
    // listed and not purged. Both compare dates as text, so deleted_at must be stored in the
    // format kept_since writes.
    auto q = tx.prepare("SELECT id FROM docs WHERE deleted_at IS NOT NULL AND deleted_at < ?1");
    if (!q) return Error{q.error()};
    q->bind(1, kept_since());
    // The ids are gathered before the first delete, so the SELECT is not being stepped while rows
    // leave docs.
    std::vector<std::string> expired;
    while (q->step()) expired.push_back(q->text(0));
    for (const auto& id : expired) {
        if (auto s = purge_doc_rows(tx, id); !s) return s;
    }
    return ok_status();
}

void publish(live::Bus& bus, storage::Database& db, const std::string& id) { docs::publish_doc(bus, db, id); }

}  // namespace

const DeletedKind& doc_kind() {
    static const DeletedKind kind{"doc", kept, restore, purge, purge_expired, publish};
    return kind;
}

}  // namespace qv::trash
