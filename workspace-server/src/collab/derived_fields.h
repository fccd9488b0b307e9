#pragma once
// Fields derived from a room's content, which the collaboration service computes and hands
// back: the record's `description` (block JSON), `preview` (plain text) and `updatedAt`. The
// write is followed by the record on the live bus (`subTask` or `subDoc`) so open lists and
// cards follow the editor without a refetch.
// Threading: writes through the store; publishes on the caller's thread after the commit.

#include <string>

#include "collab/room_name.h"
#include "live/bus.h"
#include "storage/store.h"
#include "util/result.h"

namespace qv::collab {

struct DerivedFields {
    std::string description;
    std::string preview;
};

// Returns false when the room's record does not exist, is deleted, or is an embedded document
// (whose description is the address it shows): nothing is written.
Result<bool> write_derived(storage::Store& store, live::Bus& bus, RoomKind kind, const std::string& room,
                           const DerivedFields& fields);

}  // namespace qv::collab
