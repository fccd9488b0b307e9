#pragma once
// The spaces domain: spaces (projects) and their members, board states, tags and lists, and
// team templates, with their live updates.
//
// Threading: the registration runs once before the first request; the storage helpers use the
// Database they are given, inside the caller's transaction, on the caller's thread.

#include <string>

#include "graphql/resolvers.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::spaces {

// Registers every root field of the domain; returns the first failure.
Status register_space_resolvers(graphql::Resolvers& resolvers);

// Gives `user_id` their personal space in `team_id` unless they have one already.
Status ensure_personal_space(storage::Database& db, const std::string& team_id, const std::string& user_id);

// Two shared spaces with states, lists and a tag for the demo team, and each user's personal space.
Status seed_demo_spaces(storage::Database& db, const std::string& team_id, const std::string& owner_id,
                        const std::string& teammate_id);

}  // namespace qv::spaces
