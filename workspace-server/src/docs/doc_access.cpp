/*
 * Decides from the database whether a user may reach a document or a space. find_doc only loads
 * the row, and doc_for_viewer adds the rule on top, asking space_open_to for documents in a space
 * and comparing teams for the others. open_spaces applies the space rule to a whole list, so its
 * query and that of space_open_to must change together. A query that cannot be prepared counts as
 * no access.
 */
#include "docs/doc_access.h"

#include "tasks/space_access.h"

namespace qv::docs {

std::optional<DocRow> find_doc(storage::Database& db, const std::string& doc_id) {
    // Deleted documents are returned too, with the flag set: creation relies on this to refuse an
    // id that a deleted document still holds. A null space becomes an empty string, which
    // doc_for_viewer tests for.
    auto q = db.prepare(
        "SELECT id, team_id, COALESCE(project_id, ''), COALESCE(author_id, ''), deleted_at IS NOT NULL FROM docs WHERE id = ?1");
    if (!q || !q->bind(1, doc_id).step()) return std::nullopt;
    return DocRow{q->text(0), q->text(1), q->text(2), q->text(3), q->integer(4) != 0};
}

bool space_open_to(storage::Database& db, const std::string& project_id, const std::string& user_id) {
    auto team = tasks::current_team(db, user_id);
    if (team.empty()) return false;
    // The user and the joined flag are part of the join, so a row comes back only when membership,
    // team and a live space all hold.
    auto q = db.prepare(
        "SELECT 1 FROM projects p JOIN project_members m ON m.project_id = p.id AND m.user_id = ?2 AND m.is_auth = 1 "
        "WHERE p.id = ?1 AND p.team_id = ?3 AND p.deleted_at IS NULL");
    return q && q->bind(1, project_id).bind(2, user_id).bind(3, team).step();
}

std::optional<DocRow> doc_for_viewer(storage::Database& db, const std::string& doc_id, const std::string& user_id) {
    auto row = find_doc(db, doc_id);
    if (!row || row->deleted) return std::nullopt;
    if (row->project_id.empty()) {
        if (row->team_id != tasks::current_team(db, user_id)) return std::nullopt;
    } else if (!space_open_to(db, row->project_id, user_id)) {
        return std::nullopt;
    }
    return row;
}

std::vector<std::string> open_spaces(storage::Database& db, const std::string& user_id) {
    std::vector<std::string> ids;
    auto team = tasks::current_team(db, user_id);
    if (team.empty()) return ids;
    auto q = db.prepare(
        "SELECT p.id FROM projects p JOIN project_members m ON m.project_id = p.id AND m.user_id = ?1 AND m.is_auth = 1 "
        "WHERE p.team_id = ?2 AND p.deleted_at IS NULL ORDER BY p.id");
    if (!q) return ids;
    q->bind(1, user_id).bind(2, team);
    while (q->step()) ids.push_back(q->text(0));
    return ids;
}

}  // namespace qv::docs
