/*
 * Parses and builds room names. A recognised prefix sets the kind and is cut off, and what remains
 * must be a valid id; room_key joins the two again from the same kind_name strings, so both
 * directions agree.
 */
#include "collab/room_name.h"

#include <algorithm>
#include <cctype>

namespace qv::collab {
namespace {

bool valid_id(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        // The cast matters because isalnum is undefined for negative char values, which bytes
        // above 127 can be.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
    });
}

}  // namespace

std::optional<RoomName> parse_room_name(std::string_view name) {
    if (name == kTempRoom) {
        return RoomName{RoomKind::temp, std::string(kTempRoom)};
    }
    std::optional<RoomKind> kind;
    for (RoomKind k : {RoomKind::task, RoomKind::doc}) {
        std::string prefix = std::string(kind_name(k)) + ":";
        if (name.starts_with(prefix)) {
            kind = k;
            name.remove_prefix(prefix.size());
            // At most one prefix is removed: task:doc:5 leaves doc:5, whose colon valid_id then
            // refuses.
            break;
        }
    }
    if (!valid_id(name)) {
        return std::nullopt;
    }
    return RoomName{kind, std::string(name)};
}

std::string room_key(const RecordRoom& room) { return std::string(kind_name(room.kind)) + ":" + room.id; }

std::string_view kind_name(RoomKind kind) {
    switch (kind) {
        case RoomKind::temp: return "temp";
        case RoomKind::task: return "task";
        case RoomKind::doc: return "doc";
    }
    return "temp";
}

}  // namespace qv::collab
