/*
 * Answers who may use a space and who hears about it, asking the database anew on each call and
 * keeping nothing between calls. usable_space chains the lookups: the space row, the viewer's
 * current team, then membership unless the space is a template. A statement that cannot be
 * prepared gives the same answer as no row, so a database error reads as no access or an empty
 * list.
 */
#include "spaces/access.h"

namespace qv::spaces {

// The inner joins leave no row when the user or team is deleted or the membership is inactive.
std::string viewer_team(storage::Database& db, const std::string& user_id) {
    auto q = db.prepare(
        "SELECT u.team_id FROM users u "
        "JOIN team_members m ON m.team_id = u.team_id AND m.user_id = u.id AND m.active = 1 "
        "JOIN teams t ON t.id = u.team_id AND t.deleted_at IS NULL "
        "WHERE u.id = ?1 AND u.deleted_at IS NULL");
    return q && q->bind(1, user_id).step() ? q->text(0) : std::string();
}

std::optional<SpaceRow> find_space(storage::Database& db, const std::string& space_id) {
    // A null author reads as empty text and a null type as a working space. Deleted spaces are
    // returned too, so callers must test `deleted` themselves.
    auto q = db.prepare(
        "SELECT id, team_id, COALESCE(author_id, ''), is_personal, COALESCE(type, '') = 'template', deleted_at IS NOT NULL "
        "FROM projects WHERE id = ?1");
    if (!q || !q->bind(1, space_id).step()) return std::nullopt;
    return SpaceRow{q->text(0), q->text(1), q->text(2), q->integer(3) != 0, q->integer(4) != 0, q->integer(5) != 0};
}

bool is_space_member(storage::Database& db, const std::string& space_id, const std::string& user_id) {
    auto q = db.prepare("SELECT 1 FROM project_members WHERE project_id = ?1 AND user_id = ?2");
    return q && q->bind(1, space_id).bind(2, user_id).step();
}

std::vector<std::string> space_members(storage::Database& db, const std::string& space_id) {
    std::vector<std::string> ids;
    // The id breaks ties between members who joined at the same moment, which keeps the order
    // stable.
    auto q = db.prepare("SELECT user_id FROM project_members WHERE project_id = ?1 ORDER BY joined_at, user_id");
    if (!q) return ids;
    q->bind(1, space_id);
    while (q->step()) ids.push_back(q->text(0));
    return ids;
}

std::optional<SpaceRow> usable_space(storage::Database& db, const std::string& user_id, const std::string& space_id) {
    if (space_id.empty()) return std::nullopt;
    auto space = find_space(db, space_id);
    if (!space || space->deleted) return std::nullopt;
    std::string team = viewer_team(db, user_id);
    // The empty test comes first, so a viewer without an active team never matches a space by
    // comparing empty text.
    if (team.empty() || space->team_id != team) return std::nullopt;
    if (space->is_template || is_space_member(db, space_id, user_id)) return space;
    return std::nullopt;
}

std::vector<std::string> space_audience(storage::Database& db, const SpaceRow& space) {
    return space.is_template ? active_team_members(db, space.team_id) : space_members(db, space.id);
}

std::vector<std::string> active_team_members(storage::Database& db, const std::string& team_id) {
    std::vector<std::string> ids;
    auto q = db.prepare("SELECT user_id FROM team_members WHERE team_id = ?1 AND active = 1");
    if (!q) return ids;
    q->bind(1, team_id);
    while (q->step()) ids.push_back(q->text(0));
    return ids;
}

}  // namespace qv::spaces
