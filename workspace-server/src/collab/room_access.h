#pragma once
// Who may open a collaboration room: the holder of a valid access token who can see the
// record behind it. A task's room is open to the members of the task's space; a document's to
// the members of its space, or to every member of its team when it belongs to no space; "temp"
// to anyone signed in. The token's team must be the record's team, so a user signed into one
// team never edits another team's records through a stale token.
//
// A room named with its kind is looked up in that kind's table only. A bare id (older
// clients) is the room of the one record that holds it; an id that a task and a document both
// hold names no room, so neither record's editors can reach the other's content through it.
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
    std::string room;  // when granted: "temp", or the room's key (room_key)
    std::string user_id;
    std::string team_id;
};

// The token must also belong to a session that has not ended (see accounts/session_standing.h).
// `recheck` is for a connection admitted earlier whose access is asked again: its token may
// have expired since (the socket keeps its identity), but its session must still stand.
AccessDecision authorize_room(storage::Database& db, std::string_view session_key, std::string_view token,
                              std::string_view room, std::int64_t now, bool recheck = false);

// The task's or document's room a name stands for, whether or not its record is deleted;
// nothing for "temp", an unknown or ambiguous name, or one outside the forms of room_name.h.
std::optional<RecordRoom> resolve_room(storage::Database& db, std::string_view room);

std::string_view access_name(Access access);

}  // namespace qv::collab
