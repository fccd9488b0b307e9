#pragma once
// Who may use which space. A space is usable by a viewer when it is alive, belongs to the
// viewer's current team (where the viewer is an active member) and the viewer is one of its
// members. A template space is shared by the whole team, as templates are.
// Threading: each call uses the Database it is given.

#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace qv::spaces {

struct SpaceRow {
    std::string id;
    std::string team_id;
    std::string author_id;
    bool personal = false;
    bool is_template = false;
    bool deleted = false;
};

// The viewer's current team when they are an active member of it; empty otherwise.
std::string viewer_team(storage::Database& db, const std::string& user_id);

std::optional<SpaceRow> find_space(storage::Database& db, const std::string& space_id);
bool is_space_member(storage::Database& db, const std::string& space_id, const std::string& user_id);
std::vector<std::string> space_members(storage::Database& db, const std::string& space_id);

// The space when `user_id` may read and change it (see above); nullopt otherwise.
std::optional<SpaceRow> usable_space(storage::Database& db, const std::string& user_id, const std::string& space_id);

// Who hears about changes inside a space: its members, or the whole team for a template space.
std::vector<std::string> space_audience(storage::Database& db, const SpaceRow& space);

// Active members of a team.
std::vector<std::string> active_team_members(storage::Database& db, const std::string& team_id);

}  // namespace qv::spaces
