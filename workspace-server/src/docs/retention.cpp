#include "docs/retention.h"

#include <vector>

#include "collab/room_store.h"
#include "tasks/retention.h"
#include "tasks/task_support.h"

namespace qv::docs {

Status purge_doc(storage::Store& store, const std::string& doc_id) {
    // The row goes first: a room whose record is gone can no longer be opened, so a crash
    // between the two steps leaves only unreachable state, never a document without a body.
    auto status = store.transaction([&](storage::Database& db) -> Status {
        auto q = db.prepare("DELETE FROM docs WHERE id = ?1");
        if (!q) return Error{q.error()};
        return q->bind(1, doc_id).run();
    });
    if (!status) return status;
    return collab::delete_room(store, {collab::RoomKind::doc, doc_id});
}

Status purge_expired_docs(storage::Store& store) {
    auto db = store.connection();
    if (!db) return Error{db.error()};
    auto cutoff = graphql::format_iso8601(tasks::now_ms() - tasks::kRetentionMs);
    std::vector<std::string> ids;
    {
        auto q = (*db)->prepare("SELECT id FROM docs WHERE deleted_at IS NOT NULL AND deleted_at < ?1");
        if (!q) return Error{q.error()};
        q->bind(1, cutoff);
        while (q->step()) ids.push_back(q->text(0));
    }
    for (const auto& id : ids) {
        if (auto s = purge_doc(store, id); !s) return s;
    }
    return ok_status();
}

}  // namespace qv::docs
