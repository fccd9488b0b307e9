#include "files/retention.h"

#include "tasks/retention.h"
#include "tasks/task_support.h"

namespace qv::files {

Status purge_expired_files(storage::Database& tx) {
    const auto cutoff = graphql::format_iso8601(tasks::now_ms() - tasks::kRetentionMs);
    for (const char* sql : {"DELETE FROM task_files WHERE file_id IN "
                            "(SELECT id FROM files WHERE deleted_at IS NOT NULL AND deleted_at < ?1)",
                            "DELETE FROM files WHERE deleted_at IS NOT NULL AND deleted_at < ?1",
                            "UPDATE folders SET parent_id = NULL WHERE parent_id IN "
                            "(SELECT id FROM folders WHERE deleted_at IS NOT NULL AND deleted_at < ?1)",
                            "UPDATE files SET folder_id = NULL WHERE folder_id IN "
                            "(SELECT id FROM folders WHERE deleted_at IS NOT NULL AND deleted_at < ?1)",
                            "DELETE FROM folders WHERE deleted_at IS NOT NULL AND deleted_at < ?1"}) {
        auto q = tx.prepare(sql);
        if (!q) return Error{q.error()};
        if (auto s = q->bind(1, cutoff).run(); !s) return s;
    }
    return ok_status();
}

}  // namespace qv::files
