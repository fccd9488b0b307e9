/*
 * Publishes the end of sessions and memberships on the bus, and works out from such an event what
 * it means for one connection.
 */
#include "accounts/session_events.h"

namespace qv::accounts {

void publish_sessions_ended(live::Bus& bus, const std::string& user_id, const std::vector<std::string>& session_ids) {
    // An empty list would announce nothing, so no event is sent.
    if (session_ids.empty()) return;
    bus.publish(kSessionTopic, {{"user", user_id}, {"sessions", session_ids}});
}

void publish_team_left(live::Bus& bus, const std::string& user_id, const std::string& team_id) {
    bus.publish(kSessionTopic, {{"user", user_id}, {"team", team_id}});
}

void publish_space_left(live::Bus& bus, const std::string& user_id, const std::string& space_id) {
    bus.publish(kSessionTopic, {{"user", user_id}, {"space", space_id}});
}

std::string event_user(const nlohmann::json& event) {
    auto user = event.find("user");
    return user != event.end() && user->is_string() ? user->get<std::string>() : std::string();
}

Standing standing_after(const nlohmann::json& event, const std::string& user_id, const std::string& session_id,
                        const std::string& team_id) {
    // event_user gives an empty string for a malformed event; without the first test, a connection
    // with no user would match it.
    if (user_id.empty() || event_user(event) != user_id) return Standing::live;
    // Ended sessions are looked at before the team, so the stronger result wins if an event
    // carries both.
    if (auto sessions = event.find("sessions"); sessions != event.end() && sessions->is_array()) {
        for (const auto& id : *sessions) {
            if (id == session_id) return Standing::ended;
        }
    }
    if (auto team = event.find("team"); team != event.end() && !team_id.empty() && *team == team_id) {
        return Standing::lost_access;
    }
    // Events about a space end here too: leaving a space does not change the standing of the
    // sign-in itself.
    return Standing::live;
}

}  // namespace qv::accounts
