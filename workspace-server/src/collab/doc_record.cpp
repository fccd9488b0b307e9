/*
 * Builds the JSON record of a docs row and, separately, the list of users who get its live
 * updates. Each function is one query on the given Database, and the caller joins the two results.
 */
#include "collab/doc_record.h"

namespace qv::collab {
namespace {

nlohmann::json text_or_null(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json(q.text(column));
}
// A NULL id gives plain null, not an object with an empty id.
nlohmann::json ref_or_null(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json{{"id", q.text(column)}};
}

}  // namespace

std::optional<nlohmann::json> doc_record(storage::Database& db, const std::string& doc_id) {
    auto q = db.prepare(
        "SELECT id, title, emoji, cover, shared, description, preview, folder_id, project_id, task_id, author_id, "
        "created_at, updated_at, deleted_at, team_id FROM docs WHERE id = ?1");
    if (!q || !q->bind(1, doc_id).step()) {
        return std::nullopt;
    }
    // Columns are read by position: 0 is id, 7 folder_id, 14 team_id. A column added in the middle
    // of the SELECT shifts each number after it.
    return nlohmann::json{
        {"__typename", "Wall"},      {"id", q->text(0)},
        {"title", q->text(1)},       {"emoji", text_or_null(*q, 2)},
        {"cover", text_or_null(*q, 3)}, {"shared", q->integer(4) != 0},
        {"description", text_or_null(*q, 5)}, {"preview", text_or_null(*q, 6)},
        {"folder", ref_or_null(*q, 7)}, {"project", ref_or_null(*q, 8)},
        {"task", ref_or_null(*q, 9)},   {"author", ref_or_null(*q, 10)},
        {"live", nlohmann::json::array()},
        {"createdAt", q->text(11)},  {"updatedAt", q->text(12)},
        {"deletedAt", text_or_null(*q, 13)}, {"_team", q->text(14)},
    };
}

std::vector<std::string> doc_audience(storage::Database& db, const std::string& doc_id) {
    // The halves exclude each other: a document with a project reaches only that project's members
    // with is_auth = 1, even if it also has a team_id.
    auto q = db.prepare(
        "SELECT pm.user_id FROM docs d JOIN project_members pm ON pm.project_id = d.project_id "
        "WHERE d.id = ?1 AND pm.is_auth = 1 "
        "UNION "
        "SELECT m.user_id FROM docs d JOIN team_members m ON m.team_id = d.team_id "
        "WHERE d.id = ?1 AND d.project_id IS NULL AND m.active = 1");
    std::vector<std::string> users;
    if (q) {
        q->bind(1, doc_id);
        while (q->step()) {
            users.push_back(q->text(0));
        }
    }
    return users;
}

}  // namespace qv::collab
