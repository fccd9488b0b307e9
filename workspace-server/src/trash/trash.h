#pragma once
// The recently-deleted list: the viewer's deleted records still kept (30 days), restoring one
// (published again on its domain's live topic) and purging one for good.
// Threading: registration happens once at start-up; resolvers run on request threads and use
// that thread's store connection.

#include "graphql/resolvers.h"
#include "util/result.h"

namespace qv::trash {

Status register_trash_resolvers(graphql::Resolvers& resolvers);

}  // namespace qv::trash
