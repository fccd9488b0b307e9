#pragma once
// Collaboration rooms belong to a task or a document, or are "temp" for a draft that has no
// record yet (a new task's description). A task and a document are separate records whose ids
// need not differ, so a room is named by both its kind and the record's id: "task:<id>" or
// "doc:<id>", and is stored under that same key. A bare id, as older clients send it, names
// a room only when exactly one record of either kind holds it (see room_access.h).
// Ids are held to the id alphabet so nothing else is ever stored under a room.
// Threading: pure functions.

#include <optional>
#include <string>
#include <string_view>

namespace qv::collab {

enum class RoomKind { temp, task, doc };

inline constexpr std::string_view kTempRoom = "temp";

// The room of one task or document.
struct RecordRoom {
    RoomKind kind = RoomKind::task;
    std::string id;

    bool operator==(const RecordRoom&) const = default;
};

// A room name as a client sends it: "temp", "task:<id>", "doc:<id>", or a bare id (no kind).
struct RoomName {
    std::optional<RoomKind> kind;
    std::string id;
};

// Nothing when the name is none of the forms above or the id is outside the alphabet
// (letters, digits, '-' and '_', 1 to 64 characters).
std::optional<RoomName> parse_room_name(std::string_view name);

// "task:<id>" or "doc:<id>": the room's name towards the collaboration service and its key in
// storage.
std::string room_key(const RecordRoom& room);

std::string_view kind_name(RoomKind kind);

}  // namespace qv::collab
