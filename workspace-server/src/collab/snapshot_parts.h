#pragma once
// A room's snapshot can be larger than one request may carry, so the collaboration service may
// send it in parts: each part is staged under an upload id it chose, and the final call puts
// the parts together and stores them as the room's snapshot (room_store.h) in one transaction.
// Nothing of the room's stored state changes until that call succeeds, so an upload that
// stops halfway leaves the room as it was. Its staged parts go when a later upload of the
// room completes (after an hour, so an upload still running elsewhere is not cut short) or
// when the room is deleted.
// Threading: functions over the caller's store; SQLite serialises the writers.

#include <cstdint>
#include <string>
#include <string_view>

#include "collab/room_name.h"
#include "storage/store.h"
#include "util/result.h"

namespace qv::collab {

inline constexpr std::int64_t kMaxSnapshotParts = 100000;

// Letters, digits, '-' and '_', 1 to 64 characters.
bool valid_upload_id(std::string_view upload);

// Stages part `index` (0-based) of `upload`; sending a part again replaces it.
Status stage_snapshot_part(storage::Store& store, const RecordRoom& room, const std::string& upload, std::int64_t index,
                           const std::string& data);

// Stores parts 0 to parts-1 of `upload`, in order, as the room's snapshot through `through_seq`
// (as store_snapshot does). Returns false, changing nothing, when a part is missing.
Result<bool> store_staged_snapshot(storage::Store& store, const RecordRoom& room, const std::string& upload,
                                   std::int64_t parts, std::int64_t through_seq);

}  // namespace qv::collab
