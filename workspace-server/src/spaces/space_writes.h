#pragma once
// Writes of spaces and their members, shared by the resolvers, the personal space and the demo.
// Threading: each call uses the Database it is given, inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"
#include "util/result.h"

namespace qv::spaces {

struct SpaceDraft {
    std::string team_id;
    std::string author_id;
    std::string name;
    std::string description;
    std::string logo;
    std::string color;
    bool personal = false;
    bool is_template = false;
    std::vector<std::string> members;  // the author is always added
};

// A new space with its members (each placed after their other spaces in the team), a key
// unique in the team, and the default board states. Returns its id.
Result<std::string> create_space(storage::Database& db, const SpaceDraft& draft);

// Adds the user unless already a member: placed after their other spaces of the team, or
// unplaced (position 0) when `placed` is false.
Status add_space_member(storage::Database& db, const std::string& space_id, const std::string& team_id,
                        const std::string& user_id, bool placed = true);
Status remove_space_member(storage::Database& db, const std::string& space_id, const std::string& user_id);

// A state at the end of the board (or at `position` when positive). Returns its id.
Result<std::string> insert_state(storage::Database& db, const std::string& space_id, const std::string& value,
                                 std::int64_t position, std::optional<std::int64_t> icon);

// Three upper-case letters from the name, changed as needed to be unique in the team.
std::string space_key(storage::Database& db, const std::string& team_id, const std::string& name);

}  // namespace qv::spaces
