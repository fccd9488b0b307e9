/*
 * Reads and writes the snapshot and update log of a room, keyed by room_key. Sequence numbers tie
 * the two together: a snapshot covers the log up to its through_seq, loading reads only what lies
 * beyond it, and compaction deletes only what it covers. Writes go through put_snapshot or an
 * insert into the log inside a transaction, and an error returned from the transaction body is
 * passed on to the caller.
 */
#include "collab/room_store.h"

namespace qv::collab {
namespace {

// An SQL expression that is spliced into statements; bound as a parameter it would be stored as
// this literal text instead of the time.
constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

Status fail(const std::string& what) { return Error{what}; }

// Looks at both tables, because a room that was edited but never compacted has logged updates and
// no snapshot.
bool has_state(storage::Database& db, const std::string& key) {
    auto q = db.prepare(
        "SELECT EXISTS (SELECT 1 FROM collab_snapshots WHERE room = ?1) OR "
        "EXISTS (SELECT 1 FROM collab_updates WHERE room = ?1)");
    return q && q->bind(1, key).step() && q->integer(0) != 0;
}

// Inserts or replaces the room's single row. The final WHERE skips the update when the stored
// snapshot reaches further: with 50 stored, a late write for 40 changes nothing and still
// succeeds, while another one for 50 replaces it.
Status put_snapshot(storage::Database& db, const std::string& key, const std::string& state, std::int64_t through_seq) {
    // Blobs are bound as text with their exact length and cast, so no byte is reinterpreted.
    auto q = db.prepare(std::string("INSERT INTO collab_snapshots (room, state, through_seq, updated_at) "
                                    "VALUES (?1, CAST(?2 AS BLOB), ?3, ") + kNow + ") "
                        "ON CONFLICT (room) DO UPDATE SET state = excluded.state, through_seq = excluded.through_seq, "
                        "updated_at = excluded.updated_at WHERE excluded.through_seq >= collab_snapshots.through_seq");
    if (!q) {
        return fail(q.error());
    }
    return q->bind(1, key).bind(2, state).bind(3, through_seq).run();
}

}  // namespace

Result<StoredRoom> load_room(storage::Database& db, const RecordRoom& room) {
    const std::string key = room_key(room);
    StoredRoom stored;
    auto snap = db.prepare("SELECT state, through_seq FROM collab_snapshots WHERE room = ?1");
    if (!snap) {
        return Error{snap.error()};
    }
    if (snap->bind(1, key).step()) {
        stored.snapshot = snap->text(0);
        stored.through_seq = snap->integer(1);
    }
    // Without a snapshot through_seq is still 0, so the whole log is read.
    auto log = db.prepare("SELECT seq, update_data FROM collab_updates WHERE room = ?1 AND seq > ?2 ORDER BY seq");
    if (!log) {
        return Error{log.error()};
    }
    log->bind(1, key).bind(2, stored.through_seq);
    while (log->step()) {
        stored.updates.push_back({log->integer(0), log->text(1)});
    }
    // The loop ends both at the last row and on a failure; without this test a log cut short would
    // be returned as complete.
    if (!log->error().empty()) {
        return Error{log->error()};
    }
    return stored;
}

Result<std::int64_t> append_updates(storage::Store& store, const RecordRoom& room, const std::vector<std::string>& updates) {
    const std::string key = room_key(room);
    std::int64_t last = 0;
    auto status = store.transaction([&](storage::Database& db) -> Status {
        auto q = db.prepare(std::string("INSERT INTO collab_updates (room, update_data, created_at) VALUES (?1, CAST(?2 AS BLOB), ") +
                            kNow + ")");
        if (!q) {
            return fail(q.error());
        }
        for (const auto& update : updates) {
            if (auto s = q->bind(1, key).bind(2, update).run(); !s) {
                return s;
            }
            // The statement is prepared once and must be reset before it can run with the next
            // update.
            q->reset();
            // The row id is the sequence number, so it is read on the same connection straight
            // after the insert. Three updates stored as 41, 42 and 43 return 43; an empty list
            // returns 0.
            last = sqlite3_last_insert_rowid(db.handle());
        }
        return ok_status();
    });
    if (!status) {
        return Error{status.error()};
    }
    return last;
}

Status replace_snapshot(storage::Database& tx, const RecordRoom& room, const std::string& state, std::int64_t through_seq) {
    const std::string key = room_key(room);
    if (auto s = put_snapshot(tx, key, state, through_seq); !s) {
        return s;
    }
    // The limit is read back from the stored row, not taken from the argument. If a snapshot for
    // 40 was passed over in favour of a stored 50, the delete goes up to 50, which the kept
    // snapshot covers.
    auto q = tx.prepare("DELETE FROM collab_updates WHERE room = ?1 AND seq <= (SELECT through_seq FROM collab_snapshots WHERE room = ?1)");
    if (!q) {
        return fail(q.error());
    }
    return q->bind(1, key).run();
}

Status store_snapshot(storage::Store& store, const RecordRoom& room, const std::string& state, std::int64_t through_seq) {
    return store.transaction([&](storage::Database& db) -> Status { return replace_snapshot(db, room, state, through_seq); });
}

Result<bool> seed_room(storage::Store& store, const RecordRoom& room, const std::string& state) {
    const std::string key = room_key(room);
    bool stored = false;
    auto status = store.transaction([&](storage::Database& db) -> Status {
        // The check and the write share one transaction, so no other writer can store state for
        // the room between them.
        if (has_state(db, key)) {
            return ok_status();
        }
        stored = true;
        // A through_seq of 0 says that the seed covers no logged updates, so those appended later
        // are all loaded after it.
        return put_snapshot(db, key, state, 0);
    });
    if (!status) {
        return Error{status.error()};
    }
    return stored;
}

Status copy_room(storage::Store& store, const RecordRoom& from, const RecordRoom& to) {
    auto db = store.connection();
    if (!db) {
        return fail(db.error());
    }
    auto source = load_room(**db, from);
    if (!source) {
        return fail(source.error());
    }
    if (source->empty()) {
        return ok_status();
    }
    const std::string key = room_key(to);
    // The copy keeps the source's snapshot and log as they are; loading merges them as it does
    // for the source.
    return store.transaction([&](storage::Database& tx) -> Status {
        // The copied updates are inserted again and get new sequence numbers, so the source's
        // through_seq is not carried over. A source at 40 with updates 41 and 42 becomes a
        // snapshot at 0 with two newly numbered updates, both of which load. A source with a log
        // but no snapshot gets a two-byte state, a size that task_seed treats as empty.
        if (auto s = put_snapshot(tx, key, source->snapshot.value_or(std::string("\0\0", 2)), 0); !s) {
            return s;
        }
        auto q = tx.prepare(std::string("INSERT INTO collab_updates (room, update_data, created_at) VALUES (?1, CAST(?2 AS BLOB), ") +
                            kNow + ")");
        if (!q) {
            return fail(q.error());
        }
        for (const auto& update : source->updates) {
            if (auto s = q->bind(1, key).bind(2, update.data).run(); !s) {
                return s;
            }
            q->reset();
        }
        return ok_status();
    });
}

Status delete_room(storage::Store& store, const RecordRoom& room) {
    const std::string key = room_key(room);
    // One transaction covers the three tables, so a failure partway does not leave a snapshot
    // without its log.
    return store.transaction([&](storage::Database& db) -> Status {
        for (const char* sql : {"DELETE FROM collab_updates WHERE room = ?1", "DELETE FROM collab_snapshots WHERE room = ?1",
                                "DELETE FROM collab_snapshot_parts WHERE room = ?1"}) {
            auto q = db.prepare(sql);
            if (!q) {
                return fail(q.error());
            }
            if (auto s = q->bind(1, key).run(); !s) {
                return s;
            }
        }
        return ok_status();
    });
}

}  // namespace qv::collab
