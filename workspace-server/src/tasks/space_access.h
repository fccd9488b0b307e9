#pragma once
// Who may see and change what in the tasks domain: a task is reachable by the members of its
// space, and only while that space belongs to the viewer's current team. The same facts
// decide who receives a task's live updates.
// Threading: each call uses the Database it is given (the caller's thread's connection).

#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace qv::tasks {

struct SpaceRow {
    std::string id;
    std::string team_id;
    std::string name;
};

// The viewer's current team when they are still an active member of it, else empty.
std::string current_team(storage::Database& db, const std::string& user_id);
// A space that is not deleted.
std::optional<SpaceRow> find_space(storage::Database& db, const std::string& project_id);
bool is_space_member(storage::Database& db, const std::string& project_id, const std::string& user_id);
std::vector<std::string> space_members(storage::Database& db, const std::string& project_id);
// Spaces of `team` the user is a member of.
std::vector<std::string> spaces_of(storage::Database& db, const std::string& user_id, const std::string& team_id);
// The user's personal space in `team`, or empty.
std::string personal_space(storage::Database& db, const std::string& user_id, const std::string& team_id);
// The space when the viewer may work in it: a member, and the space in their current team.
std::optional<SpaceRow> space_for_viewer(storage::Database& db, const std::string& project_id, const std::string& user_id);

}  // namespace qv::tasks
