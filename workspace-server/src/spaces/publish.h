#pragma once
// Live updates of the spaces domain. Each event carries "_audience" (the users who may receive
// it) and "_team"; the subscription resolvers deliver it to those viewers only, signed into
// that team.
// Threading: publish on the caller's thread after the change is committed.

#include <string>
#include <vector>

#include "live/bus.h"
#include "storage/database.h"

namespace qv::spaces {

// The space on subProject to its members and to `also` (members who were just removed, who
// receive the record without themselves). Template spaces are never published.
void publish_space(live::Bus& bus, storage::Database& db, const std::string& space_id,
                   const std::vector<std::string>& also = {});
// The space on subProject to `users` only (a change that is theirs alone, like a position).
void publish_space_to(live::Bus& bus, storage::Database& db, const std::string& space_id,
                      const std::vector<std::string>& users);
// A working space that just became a template's leaves the sidebars of its members and of
// `also` (members just removed): they receive it as deleted, never as a template space.
void publish_space_withdrawn(live::Bus& bus, storage::Database& db, const std::string& space_id,
                             const std::vector<std::string>& also = {});
// True for a subProject event that carries a template space, which no viewer may receive.
bool is_template_space(const nlohmann::json& event);
void publish_state(live::Bus& bus, storage::Database& db, const std::string& state_id);
void publish_tag(live::Bus& bus, storage::Database& db, const std::string& tag_id);

// True when the event names `user_id` in its audience and was made in `team_id`.
bool addressed_to(const nlohmann::json& event, const std::string& user_id, const std::string& team_id);

}  // namespace qv::spaces
