// Deleted tags and lists of a space, shown as lists. Deleting one already took it off every
// task, so restoring brings back the list itself, empty.
#include "spaces/publish.h"
#include "trash/deleted_kind.h"

namespace qv::trash {
namespace {

nlohmann::json nullable(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json(q.text(column));
}

nlohmann::json kept(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    nlohmann::json items = nlohmann::json::array();
    // Inner joins are enough here: a list must have a space that is alive and has a
    // project_members row for the viewer, so the project object below is filled in for every row.
    auto q = db.prepare(
        "SELECT g.id, g.name, g.deleted_at, p.id, p.name, p.color, p.logo FROM tags g JOIN projects p ON p.id = g.project_id "
        "JOIN project_members m ON m.project_id = p.id AND m.user_id = ?1 "
        "WHERE p.team_id = ?2 AND p.deleted_at IS NULL AND g.deleted_at IS NOT NULL AND g.deleted_at >= ?3 "
        "ORDER BY g.deleted_at DESC, g.id");
    if (!q) return items;
    q->bind(1, user_id).bind(2, team_id).bind(3, kept_since());
    while (q->step()) {
        items.push_back(deleted_item(q->text(0), "list", q->text(1), q->text(2),
                                     {{"__typename", "Project"}, {"id", q->text(3)}, {"name", q->text(4)},
                                      {"color", nullable(*q, 5)}, {"logo", nullable(*q, 6)}}));
    }
    return items;
}

Result<std::vector<std::string>> restore(storage::Database& tx, const std::string& id) {
    // There is no deleted_at test, so a tag that is already live is simply left as it was.
    if (auto s = run_each(tx, {"UPDATE tags SET deleted_at = NULL WHERE id = ?1"}, id); !s) return Error{s.error()};
    return std::vector<std::string>{id};
}

Status purge(storage::Database& tx, const std::string& id) {
    // Tasks refer to a tag in two ways, through tasks.sprint_id and through task_tags rows, and
    // both are cleared before the tag goes. Only the last statement tests deleted_at, so the id
    // must be that of a deleted tag: a live one would lose its tasks and keep its row.
    return run_each(tx,
                    {"UPDATE tasks SET sprint_id = NULL WHERE sprint_id = ?1", "DELETE FROM task_tags WHERE tag_id = ?1",
                     "DELETE FROM tags WHERE id = ?1 AND deleted_at IS NOT NULL"},
                    id);
}

Status purge_expired(storage::Database& tx) {
    auto q = tx.prepare("SELECT id FROM tags WHERE deleted_at IS NOT NULL AND deleted_at < ?1");
    if (!q) return Error{q.error()};
    q->bind(1, kept_since());
    // Ids are collected first because purge deletes from tags, the table being read.
    std::vector<std::string> expired;
    while (q->step()) expired.push_back(q->text(0));
    for (const auto& id : expired) {
        // The first failure ends the loop; lists purged before it stay purged unless the caller
        // rolls back.
        if (auto s = purge(tx, id); !s) return s;
    }
    return ok_status();
}

void publish(live::Bus& bus, storage::Database& db, const std::string& id) { spaces::publish_tag(bus, db, id); }

}  // namespace

const DeletedKind& list_kind() {
    static const DeletedKind kind{"list", kept, restore, purge, purge_expired, publish};
    return kind;
}

}  // namespace qv::trash
