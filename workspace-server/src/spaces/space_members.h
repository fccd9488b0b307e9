#pragma once
// Resolving the members a space operation names: ids (`users`) and addresses (`newusers`,
// `employees`) of people who must already be active members of the space's team.
// Threading: each call uses the Database it is given.

#include <optional>
#include <string>
#include <vector>

#include "graphql/resolvers.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::spaces {

// The ids named by the list argument `ids_arg` and the addresses of `emails_arg` (nullopt for
// each when absent), or an error naming why one of them cannot be a member.
struct NamedMembers {
    std::optional<std::vector<std::string>> ids;
    std::vector<std::string> by_email;
};
Result<NamedMembers> named_members(storage::Database& db, const graphql::ResolveParams& p, const std::string& team_id,
                                   const char* ids_arg, const char* emails_arg);

}  // namespace qv::spaces
