#pragma once
// Registration of each group of the domain's root fields; each returns the first failure.

#include "graphql/resolvers.h"
#include "util/result.h"

namespace qv::spaces {

Status register_space_core_resolvers(graphql::Resolvers& resolvers);
Status register_state_resolvers(graphql::Resolvers& resolvers);
Status register_tag_resolvers(graphql::Resolvers& resolvers);
Status register_template_resolvers(graphql::Resolvers& resolvers);
Status register_invitation_resolvers(graphql::Resolvers& resolvers);

}  // namespace qv::spaces
