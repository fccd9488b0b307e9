#pragma once
// What a room starts from when nothing is stored for it yet: a task created with a Yjs state
// (`yjsState`) starts from that state; a document created with a `description` (block JSON or
// plain text) starts from that text, which the collaboration service converts once.
// Threading: pure functions over the caller's connection.

#include <optional>
#include <string>

#include "collab/room_name.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::collab {

struct RoomSeed {
    enum class Form { yjs, blocks, text };
    Form form = Form::text;
    std::string data;  // raw Yjs update bytes, block JSON, or plain text
};

Result<std::optional<RoomSeed>> seed_source(storage::Database& db, RoomKind kind, const std::string& room);

}  // namespace qv::collab
