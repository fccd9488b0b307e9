#include "files/object_removal.h"

#include <vector>

#include "app/storage_routes.h"
#include "storage/store.h"
#include "tasks/task_support.h"
#include "util/log.h"

namespace qv::files {
namespace {

constexpr std::string_view kPreview = app::kThumbnailSuffix;

// The original a path belongs to: itself, or the path without its thumbnail suffix.
std::string original_of(const std::string& path) {
    if (path.size() > kPreview.size() && path.compare(path.size() - kPreview.size(), kPreview.size(), kPreview) == 0) {
        return path.substr(0, path.size() - kPreview.size());
    }
    return path;
}

// Whether a file record (live, deleted or any copy) still names the object.
Result<bool> still_named(storage::Database& db, const std::string& path) {
    auto q = db.prepare("SELECT 1 FROM files WHERE location = ?1 OR location = ?2 LIMIT 1");
    if (!q) return Error{q.error()};
    bool named = q->bind(1, path).bind(2, original_of(path)).step();
    if (!q->error().empty()) return Error{q->error()};
    return named;
}

Status unqueue(storage::Database& db, const std::string& path) {
    auto q = db.prepare("DELETE FROM object_removals WHERE path = ?1");
    if (!q) return Error{q.error()};
    return q->bind(1, path).run();
}

}  // namespace

Status queue_objects_of(storage::Database& tx, const std::string& file_ids_sql, const std::string& bound) {
    // Thumbnails are queued by name whether or not one was stored: removing a missing object is
    // no error. A thumbnail value that is not the original's `_preview` (an inline picture, an
    // old address) names no object of its own and is left alone.
    auto q = tx.prepare("INSERT OR IGNORE INTO object_removals (path, queued_at) SELECT path, ?2 FROM ("
                        "SELECT location AS path FROM files WHERE id IN (" + file_ids_sql + ") UNION "
                        "SELECT location || '" + std::string(kPreview) + "' FROM files WHERE id IN (" + file_ids_sql + "))");
    if (!q) return Error{q.error()};
    return q->bind(1, bound).bind(2, tasks::now_iso()).run();
}

void ObjectRemoval::sweep(storage::Database& db) const {
    std::vector<std::string> queued;
    {
        auto q = db.prepare("SELECT path FROM object_removals ORDER BY queued_at, path");
        if (!q) {
            log::error("files.object_sweep_failed", {{"error", q.error()}});
            return;
        }
        while (q->step()) queued.push_back(q->text(0));
    }
    for (const auto& path : queued) {
        auto named = still_named(db, path);
        if (!named) {
            log::error("files.object_sweep_failed", {{"error", named.error()}});
            return;
        }
        // A path that is no object path (a too long thumbnail name) names nothing stored.
        if (!*named && app::valid_object_path(path)) {
            if (auto removed = app::remove_object(objects_, path); !removed) {
                log::error("files.object_removal_failed", {{"error", removed.error()}});
                continue;
            }
        }
        if (auto done = unqueue(db, path); !done) log::error("files.object_sweep_failed", {{"error", done.error()}});
    }
}

void sweep_removed_objects(const graphql::ResolveParams& p) {
    auto* removal = p.service<ObjectRemoval>();
    auto* store = p.service<storage::Store>();
    if (removal == nullptr || store == nullptr) return;
    if (auto db = store->connection()) removal->sweep(**db);
}

}  // namespace qv::files
