#include "files/retention.h"

#include <vector>

#include "files/object_removal.h"
#include "storage/column_values.h"
#include "tasks/retention.h"
#include "tasks/task_support.h"

namespace qv::files {
namespace {

// The folder ?1 and every folder under it.
constexpr const char* kTree =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT f.id FROM folders f JOIN tree t ON f.parent_id = t.id) ";

Status run(storage::Database& tx, const std::string& sql, const std::string& bound) {
    auto q = tx.prepare(sql);
    if (!q) return Error{q.error()};
    return q->bind(1, bound).run();
}


}  // namespace

Status purge_file(storage::Database& tx, const std::string& file_id) {
    const std::string file = "SELECT id FROM files WHERE id = ?1 AND deleted_at IS NOT NULL";
    if (auto s = queue_objects_of(tx, file, file_id); !s) return s;
    if (auto s = run(tx, "DELETE FROM task_files WHERE file_id IN (" + file + ")", file_id); !s) return s;
    return run(tx, "DELETE FROM files WHERE id = ?1 AND deleted_at IS NOT NULL", file_id);
}

Status purge_folder_tree(storage::Database& tx, const std::string& folder_id) {
    // Files and folders inside need not be deleted themselves: deleting the folder hid them
    // with it, and a piece restored on its own was moved out of the tree (to the space root).
    auto deleted = storage::first_column(tx, "SELECT id FROM folders WHERE id = ?1 AND deleted_at IS NOT NULL", folder_id);
    if (!deleted) return Error{deleted.error()};
    if (deleted->empty()) return ok_status();
    const std::string tree = kTree;
    const std::string files_in = "SELECT id FROM files WHERE folder_id IN (" + tree + "SELECT id FROM tree)";
    const std::string docs_in = "SELECT id FROM docs WHERE folder_id IN (" + tree + "SELECT id FROM tree)";
    const std::string rooms_in = "SELECT 'doc:' || id FROM docs WHERE folder_id IN (" + tree + "SELECT id FROM tree)";
    if (auto s = queue_objects_of(tx, files_in, folder_id); !s) return s;
    for (const std::string& sql : {"DELETE FROM task_files WHERE file_id IN (" + files_in + ")",
                                   "DELETE FROM files WHERE id IN (" + files_in + ")",
                                   // Documents of a documents tree go with their collaboration rooms.
                                   "DELETE FROM collab_updates WHERE room IN (" + rooms_in + ")",
                                   "DELETE FROM collab_snapshots WHERE room IN (" + rooms_in + ")",
                                   "DELETE FROM collab_snapshot_parts WHERE room IN (" + rooms_in + ")",
                                   "DELETE FROM docs WHERE id IN (" + docs_in + ")",
                                   tree + "DELETE FROM folders WHERE id IN (SELECT id FROM tree)"}) {
        if (auto s = run(tx, sql, folder_id); !s) return s;
    }
    return ok_status();
}

Status purge_expired_files(storage::Database& tx) {
    const auto cutoff = graphql::format_iso8601(tasks::now_ms() - tasks::kRetentionMs);
    auto folders = storage::first_column(tx, "SELECT id FROM folders WHERE deleted_at IS NOT NULL AND deleted_at < ?1", cutoff);
    if (!folders) return Error{folders.error()};
    // A folder already taken with an expired folder above it is simply no longer there.
    for (const auto& id : *folders) {
        if (auto s = purge_folder_tree(tx, id); !s) return s;
    }
    auto files = storage::first_column(tx, "SELECT id FROM files WHERE deleted_at IS NOT NULL AND deleted_at < ?1", cutoff);
    if (!files) return Error{files.error()};
    for (const auto& id : *files) {
        if (auto s = purge_file(tx, id); !s) return s;
    }
    return ok_status();
}

}  // namespace qv::files
