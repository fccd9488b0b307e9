#include "collab/room_name.h"

#include <algorithm>
#include <cctype>

namespace qv::collab {

bool valid_room_name(std::string_view room) {
    return !room.empty() && room.size() <= 64 && std::all_of(room.begin(), room.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
    });
}

std::string_view kind_name(RoomKind kind) {
    switch (kind) {
        case RoomKind::temp: return "temp";
        case RoomKind::task: return "task";
        case RoomKind::doc: return "doc";
    }
    return "temp";
}

}  // namespace qv::collab
