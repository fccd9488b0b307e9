#pragma once
// Collaboration rooms are named by a task id, a document id, or "temp" for a draft that has
// no record yet (a new task's description). Names reach SQL only as bound parameters, but are
// still held to the id alphabet so nothing else is ever stored under a room.
// Threading: pure functions.

#include <string_view>

namespace qv::collab {

enum class RoomKind { temp, task, doc };

inline constexpr std::string_view kTempRoom = "temp";

// Letters, digits, '-' and '_', 1 to 64 characters.
bool valid_room_name(std::string_view room);

std::string_view kind_name(RoomKind kind);

}  // namespace qv::collab
