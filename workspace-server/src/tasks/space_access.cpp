/*
 * Answers questions about team and space membership straight from the database and keeps no state
 * between calls. The narrow lookups each settle one fact, while space_for_viewer settles access to
 * one space in a single join. A query that cannot be prepared or finds no row gives the same empty
 * or false result, so callers see a failed read as no access.
 */
#include "tasks/space_access.h"

#include "accounts/records.h"

namespace qv::tasks {

std::string current_team(storage::Database& db, const std::string& user_id) {
    auto user = accounts::find_user(db, user_id);
    if (!user || user->deleted || user->team_id.empty()) return {};
    // The team stored on the user is not enough: membership is checked as well, so someone no
    // longer active in that team gets an empty id.
    return accounts::is_active_member(db, user->team_id, user_id) ? user->team_id : std::string();
}

std::optional<SpaceRow> find_space(storage::Database& db, const std::string& project_id) {
    auto q = db.prepare("SELECT id, team_id, name FROM projects WHERE id = ?1 AND deleted_at IS NULL");
    if (!q || !q->bind(1, project_id).step()) return std::nullopt;
    return SpaceRow{q->text(0), q->text(1), q->text(2)};
}

bool is_space_member(storage::Database& db, const std::string& project_id, const std::string& user_id) {
    auto q = db.prepare("SELECT 1 FROM project_members WHERE project_id = ?1 AND user_id = ?2");
    return q && q->bind(1, project_id).bind(2, user_id).step();
}

std::vector<std::string> space_members(storage::Database& db, const std::string& project_id) {
    std::vector<std::string> ids;
    auto q = db.prepare("SELECT user_id FROM project_members WHERE project_id = ?1 ORDER BY user_id");
    if (!q) return ids;
    q->bind(1, project_id);
    while (q->step()) ids.push_back(q->text(0));
    return ids;
}

std::vector<std::string> spaces_of(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    std::vector<std::string> ids;
    // Two filters go beyond membership: deleted spaces drop out, and so do spaces whose type is
    // set.
    auto q = db.prepare(
        "SELECT p.id FROM projects p JOIN project_members m ON m.project_id = p.id "
        "WHERE m.user_id = ?1 AND p.team_id = ?2 AND p.deleted_at IS NULL AND p.type IS NULL ORDER BY p.id");
    if (!q) return ids;
    q->bind(1, user_id).bind(2, team_id);
    while (q->step()) ids.push_back(q->text(0));
    return ids;
}

std::string personal_space(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    // The comparison p.author_id = ?1 is 1 for a space the user created, so DESC puts those first,
    // and the oldest wins among equals.
    auto q = db.prepare(
        "SELECT p.id FROM projects p JOIN project_members m ON m.project_id = p.id AND m.user_id = ?1 "
        "WHERE p.team_id = ?2 AND p.is_personal = 1 AND p.deleted_at IS NULL "
        "ORDER BY (p.author_id = ?1) DESC, p.created_at LIMIT 1");
    return q && q->bind(1, user_id).bind(2, team_id).step() ? q->text(0) : std::string();
}

// One statement for what find_space, current_team and is_space_member decide together: it
// runs ahead of nearly every read and write of a space.
std::optional<SpaceRow> space_for_viewer(storage::Database& db, const std::string& project_id, const std::string& user_id) {
    // Each inner join acts as a condition: if one finds no match, no row comes back. Matching
    // u.team_id to p.team_id is what ties access to the current team.
    auto q = db.prepare(
        "SELECT p.id, p.team_id, p.name FROM projects p "
        "JOIN users u ON u.id = ?2 AND u.team_id = p.team_id AND u.deleted_at IS NULL "
        "JOIN team_members m ON m.team_id = p.team_id AND m.user_id = ?2 AND m.active = 1 "
        "JOIN teams t ON t.id = p.team_id AND t.deleted_at IS NULL "
        "JOIN project_members pm ON pm.project_id = p.id AND pm.user_id = ?2 "
        "WHERE p.id = ?1 AND p.deleted_at IS NULL");
    if (!q || !q->bind(1, project_id).bind(2, user_id).step()) return std::nullopt;
    return SpaceRow{q->text(0), q->text(1), q->text(2)};
}

}  // namespace qv::tasks
