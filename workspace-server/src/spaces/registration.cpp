/*
 * Registers the domain's resolver groups in order; after a failure the remaining groups are not
 * registered.
 */
#include "spaces/registration.h"

#include "spaces/spaces.h"

namespace qv::spaces {

Status register_space_resolvers(graphql::Resolvers& r) {
    for (auto* group : {&register_space_core_resolvers, &register_state_resolvers, &register_tag_resolvers,
                        &register_template_resolvers, &register_invitation_resolvers}) {
        if (auto s = group(r); !s) return s;
    }
    return ok_status();
}

}  // namespace qv::spaces
