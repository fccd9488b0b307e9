// Deleted templates. Templates belong to a team, so every active member of the template's team
// sees a deleted one while it is their current team. The spaces a template keeps went with it
// and come back with it.
#include "spaces/access.h"
#include "spaces/template_records.h"
#include "trash/deleted_kind.h"

namespace qv::trash {
namespace {

// The template's own spaces, which were never working spaces.
constexpr const char* kTemplateSpaces =
    "SELECT item_id FROM template_items WHERE template_id = ?1 AND kind = 'space' AND item_id IN "
    "(SELECT id FROM projects WHERE type = 'template')";

nlohmann::json kept(storage::Database& db, const std::string&, const std::string& team_id) {
    nlohmann::json items = nlohmann::json::array();
    if (team_id.empty()) return items;
    auto q = db.prepare(
        "SELECT id, name, deleted_at FROM templates WHERE team_id = ?1 AND deleted_at IS NOT NULL AND deleted_at >= ?2 "
        "ORDER BY deleted_at DESC, id");
    if (!q) return items;
    q->bind(1, team_id).bind(2, kept_since());
    while (q->step()) items.push_back(deleted_item(q->text(0), "template", q->text(1), q->text(2), nullptr));
    return items;
}

Result<std::vector<std::string>> restore(storage::Database& tx, const std::string& id) {
    auto status = run_each(
        tx,
        {"UPDATE projects SET deleted_at = NULL WHERE deleted_at IS NOT NULL AND id IN (SELECT item_id FROM template_items "
         "WHERE template_id = ?1 AND kind = 'space') AND type = 'template'",
         "UPDATE templates SET deleted_at = NULL, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id = ?1"},
        id);
    if (!status) return Error{status.error()};
    return std::vector<std::string>{id};
}

Status purge(storage::Database& tx, const std::string& id) {
    std::vector<std::string> spaces;
    {
        auto q = tx.prepare(kTemplateSpaces);
        if (!q) return Error{q.error()};
        q->bind(1, id);
        while (q->step()) spaces.push_back(q->text(0));
        if (!q->error().empty()) return Error{q->error()};
    }
    for (const auto& space : spaces) {
        // Only the spaces that went with the template; one brought back since then stays.
        auto deleted = tx.prepare("SELECT 1 FROM projects WHERE id = ?1 AND deleted_at IS NOT NULL");
        if (!deleted) return Error{deleted.error()};
        if (!deleted->bind(1, space).step()) continue;
        if (auto s = purge_space_rows(tx, space); !s) return s;
    }
    return run_each(tx, {"DELETE FROM template_items WHERE template_id = ?1", "DELETE FROM templates WHERE id = ?1 AND deleted_at IS NOT NULL"},
                    id);
}

Status purge_expired(storage::Database& tx) {
    auto q = tx.prepare("SELECT id FROM templates WHERE deleted_at IS NOT NULL AND deleted_at < ?1");
    if (!q) return Error{q.error()};
    q->bind(1, kept_since());
    std::vector<std::string> expired;
    while (q->step()) expired.push_back(q->text(0));
    for (const auto& id : expired) {
        if (auto s = purge(tx, id); !s) return s;
    }
    return ok_status();
}

// The record as its author reads it: templates are the team's, not one person's.
void publish(live::Bus& bus, storage::Database& db, const std::string& id) {
    auto author = db.prepare("SELECT COALESCE(author_id, ''), team_id FROM templates WHERE id = ?1");
    if (!author || !author->bind(1, id).step()) return;
    const std::string team = author->text(1);
    auto record = spaces::template_record(db, id, author->text(0));
    if (!record) return;
    (*record)["_audience"] = spaces::active_team_members(db, team);
    bus.publish("subTemplate", *record);
}

}  // namespace

const DeletedKind& template_kind() {
    static const DeletedKind kind{"template", kept, restore, purge, purge_expired, publish};
    return kind;
}

}  // namespace qv::trash
