// Deleted spaces. A working space is deleted when its last member leaves it; only that person
// sees it here, and restoring it makes them its member again. Spaces kept by a template are
// the template's (they come and go with it) and are never listed on their own.
#include <chrono>

#include "graphql/datetime.h"
#include "spaces/publish.h"
#include "spaces/space_writes.h"
#include "trash/deleted_kind.h"
#include "util/log.h"

namespace qv::trash {
namespace {

nlohmann::json kept(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    nlohmann::json items = nlohmann::json::array();
    if (team_id.empty()) return items;
    auto q = db.prepare(
        "SELECT id, name, deleted_at FROM projects WHERE team_id = ?2 AND deleted_by = ?1 AND type IS NULL "
        "AND deleted_at IS NOT NULL AND deleted_at >= ?3 ORDER BY deleted_at DESC, id");
    if (!q) return items;
    q->bind(1, user_id).bind(2, team_id).bind(3, kept_since());
    while (q->step()) items.push_back(deleted_item(q->text(0), "space", q->text(1), q->text(2), nullptr));
    return items;
}

Result<std::vector<std::string>> restore(storage::Database&, const std::string&) {
    return Error{"a space is restored by the person who left it last"};
}

Result<std::vector<std::string>> restore_by(storage::Database& tx, const std::string& id, const std::string& user_id) {
    auto team = tx.prepare("SELECT team_id FROM projects WHERE id = ?1 AND deleted_at IS NOT NULL");
    if (!team) return Error{team.error()};
    if (!team->bind(1, id).step()) return Error{"space not deleted"};
    const std::string team_id = team->text(0);
    auto revive = tx.prepare(
        "UPDATE projects SET deleted_at = NULL, deleted_by = NULL, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now') "
        "WHERE id = ?1");
    if (!revive) return Error{revive.error()};
    if (auto s = revive->bind(1, id).run(); !s) return Error{s.error()};
    if (auto s = spaces::add_space_member(tx, id, team_id, user_id, true); !s) return Error{s.error()};
    return std::vector<std::string>{id};
}

Status purge(storage::Database& tx, const std::string& id) { return purge_space_rows(tx, id); }

Status purge_expired(storage::Database& tx) {
    auto q = tx.prepare("SELECT id FROM projects WHERE type IS NULL AND deleted_at IS NOT NULL AND deleted_at < ?1");
    if (!q) return Error{q.error()};
    q->bind(1, kept_since());
    std::vector<std::string> expired;
    while (q->step()) expired.push_back(q->text(0));
    for (const auto& id : expired) {
        // One space that cannot go yet (rows of a domain this purge does not know still point
        // at it) must not keep every other space, or every restore, waiting: it stays deleted
        // and is tried again next time.
        if (auto s = tx.exec_script("SAVEPOINT purge_space"); !s) return s;
        if (auto s = purge_space_rows(tx, id); !s) {
            log::error("trash.space_purge_failure", {{"space", id}, {"error", s.error()}});
            if (auto back = tx.exec_script("ROLLBACK TO purge_space"); !back) return back;
        }
        if (auto s = tx.exec_script("RELEASE purge_space"); !s) return s;
    }
    return ok_status();
}

void publish(live::Bus& bus, storage::Database& db, const std::string& id) { spaces::publish_space(bus, db, id); }

}  // namespace

const DeletedKind& space_kind() {
    static const DeletedKind kind{"space", kept, restore, purge, purge_expired, publish, restore_by};
    return kind;
}

}  // namespace qv::trash
