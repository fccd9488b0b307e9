#pragma once
// Stored state of collaboration rooms: an append-only log of Yjs updates per room and at most
// one snapshot, which folds the log up to `through_seq`. Loading is the snapshot followed by the
// logged updates after it; Yjs applies updates in any order and ignores repeats, so a snapshot
// that already holds some later updates is harmless.
//
// Every write runs in one transaction, so a crash leaves either the old or the new state, and
// compaction deletes only what the new snapshot folds (updates appended meanwhile stay).
// Rooms are stored under their key ("task:<id>" or "doc:<id>", room_name.h).
// Threading: functions over the caller's store; SQLite serialises the writers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collab/room_name.h"
#include "storage/store.h"
#include "util/result.h"

namespace qv::collab {

struct LoggedUpdate {
    std::int64_t seq = 0;
    std::string data;  // a Yjs update (version 1 encoding), raw bytes
};

struct StoredRoom {
    std::optional<std::string> snapshot;
    std::int64_t through_seq = 0;
    std::vector<LoggedUpdate> updates;  // after through_seq, in order

    [[nodiscard]] bool empty() const { return !snapshot && updates.empty(); }
};

Result<StoredRoom> load_room(storage::Database& db, const RecordRoom& room);
// Appends in order; returns the sequence number of the last one.
Result<std::int64_t> append_updates(storage::Store& store, const RecordRoom& room, const std::vector<std::string>& updates);
// Replaces the snapshot and drops the logged updates it folds (seq <= through_seq). An older
// snapshot never replaces a newer one.
Status store_snapshot(storage::Store& store, const RecordRoom& room, const std::string& state, std::int64_t through_seq);
// The same inside the caller's transaction `tx`.
Status replace_snapshot(storage::Database& tx, const RecordRoom& room, const std::string& state, std::int64_t through_seq);
// Stores `state` as the room's first snapshot unless the room already has stored state;
// returns whether it was stored. Seeding twice therefore never doubles the content.
Result<bool> seed_room(storage::Store& store, const RecordRoom& room, const std::string& state);
// For duplicating a document: `to` gets `from`'s state as its snapshot (nothing when `from`
// has none). For purging: everything stored for the room goes, snapshot parts included.
Status copy_room(storage::Store& store, const RecordRoom& from, const RecordRoom& to);
Status delete_room(storage::Store& store, const RecordRoom& room);

}  // namespace qv::collab
