#include "files/file_access.h"

#include "docs/doc_access.h"

namespace qv::files {

std::optional<FileRow> find_file(storage::Database& db, const std::string& file_id) {
    auto q = db.prepare(
        "SELECT id, team_id, COALESCE(project_id, ''), COALESCE(folder_id, ''), COALESCE(task_id, ''), location, type, name, "
        "shared, deleted_at IS NOT NULL FROM files WHERE id = ?1");
    if (!q || !q->bind(1, file_id).step()) return std::nullopt;
    return FileRow{q->text(0), q->text(1), q->text(2), q->text(3), q->text(4), q->text(5), q->text(6), q->text(7),
                   q->integer(8) != 0, q->integer(9) != 0};
}

std::optional<FileRow> file_for_viewer(storage::Database& db, const std::string& file_id, const std::string& user_id) {
    auto row = find_file(db, file_id);
    if (!row || row->deleted || row->project_id.empty() || !docs::space_open_to(db, row->project_id, user_id)) return std::nullopt;
    return row;
}

std::optional<FolderRow> find_folder(storage::Database& db, const std::string& folder_id) {
    auto q = db.prepare(
        "SELECT id, team_id, project_id, COALESCE(parent_id, ''), type, level, deleted_at IS NOT NULL FROM folders WHERE id = ?1");
    if (!q || !q->bind(1, folder_id).step()) return std::nullopt;
    return FolderRow{q->text(0), q->text(1), q->text(2), q->text(3), q->text(4), q->integer(5), q->integer(6) != 0};
}

std::optional<FolderRow> folder_for_viewer(storage::Database& db, const std::string& folder_id, const std::string& user_id) {
    auto row = find_folder(db, folder_id);
    if (!row || row->deleted || !docs::space_open_to(db, row->project_id, user_id)) return std::nullopt;
    return row;
}

std::vector<std::string> space_audience(storage::Database& db, const std::string& project_id) {
    std::vector<std::string> users;
    auto q = db.prepare("SELECT user_id FROM project_members WHERE project_id = ?1 AND is_auth = 1 ORDER BY user_id");
    if (!q) return users;
    q->bind(1, project_id);
    while (q->step()) users.push_back(q->text(0));
    return users;
}

}  // namespace qv::files
