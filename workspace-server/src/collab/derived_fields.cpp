/*
 * Stores a room's description and preview in its task or document row and then announces the
 * changed record. write_derived picks a fixed UPDATE by room kind, runs it in a transaction and
 * takes the number of changed rows as its answer; only after a real change does it open a
 * connection and publish.
 */
#include "collab/derived_fields.h"

#include "collab/doc_record.h"
#include "tasks/task_live.h"

namespace qv::collab {
namespace {

void publish_doc(live::Bus& bus, storage::Database& db, const std::string& id) {
    auto record = doc_record(db, id);
    if (!record) {
        return;
    }
    (*record)["_audience"] = doc_audience(db, id);
    bus.publish("subDoc", *record);
}

}  // namespace

Result<bool> write_derived(storage::Store& store, live::Bus& bus, RoomKind kind, const std::string& room,
                           const DerivedFields& fields) {
    if (kind == RoomKind::temp) {
        return false;
    }
    const char* sql = kind == RoomKind::task
                          ? "UPDATE tasks SET description = ?2, preview = ?3, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now') "
                            "WHERE id = ?1 AND deleted_at IS NULL"
                          : "UPDATE docs SET description = ?2, preview = ?3, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now') "
                            "WHERE id = ?1 AND deleted_at IS NULL AND COALESCE(substr(description, 1, 8), '') <> 'https://'";
    bool changed = false;
    auto status = store.transaction([&](storage::Database& db) -> Status {
        auto q = db.prepare(sql);
        if (!q) {
            return Error{q.error()};
        }
        if (auto s = q->bind(1, room).bind(2, fields.description).bind(3, fields.preview).run(); !s) {
            return s;
        }
        // Read directly after the UPDATE on the same connection, because another write there would
        // replace the count.
        changed = sqlite3_changes(db.handle()) > 0;
        return ok_status();
    });
    if (!status) {
        return Error{status.error()};
    }
    if (!changed) {
        return false;
    }
    auto db = store.connection();
    if (!db) {
        return Error{db.error()};
    }
    if (kind == RoomKind::task) {
        tasks::publish_task(bus, **db, room);
    } else {
        publish_doc(bus, **db, room);
    }
    return true;
}

}  // namespace qv::collab
