#pragma once
// Announcements that a sign-in no longer grants what it did, so connections opened under it
// stop at once instead of when their token runs out: the GraphQL sockets of an ended session
// close, and the collaboration service re-checks its connections of that user.
//
// They travel on the live-update bus under kSessionTopic, which no subscription field can
// name, as {"user": id} with one of
//   "sessions": [family ids]  those sessions ended (signed out, password changed, removed)
//   "team": id                the user is no longer a member of that team
//   "space": id               the user is no longer a member of that space
// Publish them after the change has committed.
// Threading: thread-safe (the bus is).

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "accounts/session_standing.h"
#include "live/bus.h"

namespace qv::accounts {

inline constexpr std::string_view kSessionTopic = "session.access";

void publish_sessions_ended(live::Bus& bus, const std::string& user_id, const std::vector<std::string>& session_ids);
void publish_team_left(live::Bus& bus, const std::string& user_id, const std::string& team_id);
void publish_space_left(live::Bus& bus, const std::string& user_id, const std::string& space_id);

// What an announcement means for a connection signed in as `user_id`, in `session_id`, with a
// token naming `team_id`: live when it does not concern it.
Standing standing_after(const nlohmann::json& event, const std::string& user_id, const std::string& session_id,
                        const std::string& team_id);
// The user an announcement concerns (empty for anything else).
std::string event_user(const nlohmann::json& event);

}  // namespace qv::accounts
