/*
 * Keeps the parts of a large snapshot as rows keyed by upload id and index, then joins them in
 * index order into the room's new snapshot. Staging and joining each run in a store transaction
 * and match on the room's key, so one room cannot assemble parts staged for another. Neither
 * checks the form of the upload id; valid_upload_id is there for the caller to do so first.
 */
#include "collab/snapshot_parts.h"

#include <algorithm>
#include <cctype>

#include "collab/room_store.h"

namespace qv::collab {

bool valid_upload_id(std::string_view upload) {
    return !upload.empty() && upload.size() <= 64 && std::all_of(upload.begin(), upload.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
    });
}

Status stage_snapshot_part(storage::Store& store, const RecordRoom& room, const std::string& upload, std::int64_t index,
                           const std::string& data) {
    const std::string key = room_key(room);
    return store.transaction([&](storage::Database& db) -> Status {
        // Blobs are bound as text with their exact length and cast, as room_store does.
        auto q = db.prepare(
            "INSERT INTO collab_snapshot_parts (upload, idx, room, data, created_at) "
            "VALUES (?1, ?2, ?3, CAST(?4 AS BLOB), strftime('%Y-%m-%dT%H:%M:%fZ','now')) "
            "ON CONFLICT (upload, idx) DO UPDATE SET data = excluded.data WHERE room = excluded.room");
        if (!q) {
            return Error{q.error()};
        }
        // On a conflict only data changes, and only within the same room; created_at keeps the
        // time the part first arrived, which the clean-up below goes by.
        return q->bind(1, upload).bind(2, index).bind(3, key).bind(4, data).run();
    });
}

Result<bool> store_staged_snapshot(storage::Store& store, const RecordRoom& room, const std::string& upload,
                                   std::int64_t parts, std::int64_t through_seq) {
    const std::string key = room_key(room);
    // Set last. A missing part ends the transaction without an error and leaves this false, so
    // callers can tell it from a database failure.
    bool complete = false;
    auto status = store.transaction([&](storage::Database& tx) -> Status {
        auto q = tx.prepare("SELECT idx, data FROM collab_snapshot_parts WHERE upload = ?1 AND room = ?2 AND idx < ?3 ORDER BY idx");
        if (!q) {
            return Error{q.error()};
        }
        q->bind(1, upload).bind(2, key).bind(3, parts);
        std::string state;
        std::int64_t expected = 0;
        while (q->step()) {
            // With parts 0, 1 and 3 stored, index 3 meets expected 2 and the join stops.
            if (q->integer(0) != expected) {
                return ok_status();  // a gap: some part never arrived
            }
            state += q->text(1);
            ++expected;
        }
        // A failed step ends the loop too, so this must come before the count is trusted.
        if (!q->error().empty()) {
            return Error{q->error()};
        }
        // Catches parts missing at the end, which leave no gap: 0 to 2 out of 4 give expected 3.
        if (expected != parts) {
            return ok_status();
        }
        if (auto s = replace_snapshot(tx, room, state, through_seq); !s) {
            return s;
        }
        // In the same transaction as the replacement, so the snapshot and the clean-up of its
        // parts succeed or fail together.
        auto drop = tx.prepare(
            "DELETE FROM collab_snapshot_parts WHERE upload = ?1 OR "
            "(room = ?2 AND created_at < strftime('%Y-%m-%dT%H:%M:%fZ','now','-1 hour'))");
        if (!drop) {
            return Error{drop.error()};
        }
        if (auto s = drop->bind(1, upload).bind(2, key).run(); !s) {
            return s;
        }
        complete = true;
        return ok_status();
    });
    if (!status) {
        return Error{status.error()};
    }
    return complete;
}

}  // namespace qv::collab
