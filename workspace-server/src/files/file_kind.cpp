// Deleted files and folders as the recently-deleted list shows them: those of the viewer's
// spaces, kept 30 days. A restored file whose folder is still deleted comes back at its
// space's root, so it is never hidden inside a folder nobody can open.
#include "files/file_record.h"
#include "files/retention.h"
#include "trash/deleted_kind.h"

namespace qv::trash {
namespace {

nlohmann::json nullable(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json(q.text(column));
}

nlohmann::json kept_of(storage::Database& db, const char* table, const char* type, const std::string& user_id,
                       const std::string& team_id) {
    nlohmann::json items = nlohmann::json::array();
    auto q = db.prepare(std::string("SELECT r.id, r.name, r.deleted_at, p.id, p.name, p.color, p.logo FROM ") + table +
                        " r JOIN projects p ON p.id = r.project_id "
                        "JOIN project_members m ON m.project_id = p.id AND m.user_id = ?1 AND m.is_auth = 1 "
                        "WHERE p.team_id = ?2 AND p.deleted_at IS NULL AND r.deleted_at IS NOT NULL AND r.deleted_at >= ?3 "
                        "ORDER BY r.deleted_at DESC, r.id");
    if (!q) return items;
    q->bind(1, user_id).bind(2, team_id).bind(3, kept_since());
    while (q->step()) {
        items.push_back(deleted_item(q->text(0), type, q->text(1), q->text(2),
                                     {{"__typename", "Project"}, {"id", q->text(3)}, {"name", q->text(4)},
                                      {"color", nullable(*q, 5)}, {"logo", nullable(*q, 6)}}));
    }
    return items;
}

nlohmann::json kept_files(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    return kept_of(db, "files", "file", user_id, team_id);
}
nlohmann::json kept_folders(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    return kept_of(db, "folders", "folder", user_id, team_id);
}

Result<std::vector<std::string>> restore_file(storage::Database& tx, const std::string& id) {
    if (auto s = run_each(tx,
                          {"UPDATE files SET deleted_at = NULL WHERE id = ?1",
                           "UPDATE files SET folder_id = NULL WHERE id = ?1 AND folder_id IN "
                           "(SELECT id FROM folders WHERE deleted_at IS NOT NULL)"},
                          id);
        !s) {
        return Error{s.error()};
    }
    return std::vector<std::string>{id};
}
Result<std::vector<std::string>> restore_folder(storage::Database& tx, const std::string& id) {
    if (auto s = run_each(tx,
                          {"UPDATE folders SET deleted_at = NULL WHERE id = ?1",
                           "UPDATE folders SET parent_id = NULL WHERE id = ?1 AND parent_id IN "
                           "(SELECT id FROM folders WHERE deleted_at IS NOT NULL)"},
                          id);
        !s) {
        return Error{s.error()};
    }
    return std::vector<std::string>{id};
}

Status purge_file(storage::Database& tx, const std::string& id) { return files::purge_file(tx, id); }
Status purge_folder(storage::Database& tx, const std::string& id) { return files::purge_folder_tree(tx, id); }

void publish_file(live::Bus& bus, storage::Database& db, const std::string& id) { files::publish_file(bus, db, id); }
void publish_folder(live::Bus& bus, storage::Database& db, const std::string& id) { files::publish_folder(bus, db, id); }

}  // namespace

const DeletedKind& file_kind() {
    static const DeletedKind kind{"file", kept_files, restore_file, purge_file, files::purge_expired_files, publish_file};
    return kind;
}

const DeletedKind& folder_kind() {
    static const DeletedKind kind{"folder", kept_folders, restore_folder, purge_folder, files::purge_expired_files, publish_folder};
    return kind;
}

}  // namespace qv::trash
