#pragma once
// Who may open a collaboration room: the holder of a valid access token who can see the
// record behind it. A task's room is open to the members of the task's space; a document's to
// the members of its space, or to every member of its team when it belongs to no space; "temp"
// to anyone signed in. The token's team must be the record's team, so a user signed into one
// team never edits another team's records through a stale token.
// Threading: pure functions over the caller's connection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collab/room_name.h"
#include "storage/database.h"

namespace qv::collab {

enum class Access { granted, unauthenticated, forbidden, not_found };

struct AccessDecision {
    Access access = Access::unauthenticated;
    RoomKind kind = RoomKind::temp;
    std::string user_id;
    std::string team_id;
};

AccessDecision authorize_room(storage::Database& db, std::string_view session_key, std::string_view token,
                              std::string_view room, std::int64_t now);

// Which record a room belongs to, whether or not it is deleted; nothing for an unknown name.
std::optional<RoomKind> record_kind(storage::Database& db, std::string_view room);

std::string_view access_name(Access access);

}  // namespace qv::collab
