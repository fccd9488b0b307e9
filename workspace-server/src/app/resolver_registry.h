#pragma once
// Every GraphQL resolver of the workspace, registered in one place: the domains' own, then a
// typed "not available yet" error for each root query and mutation of a feature not built yet,
// so no operation the schema accepts ever answers a silent null (which reads as success).
// Threading: called once, while the workspace is built.

#include "config/settings.h"
#include "graphql/resolvers.h"
#include "util/result.h"

namespace qv::app {

inline constexpr const char* kNotAvailableYet = "Not available yet";
inline constexpr const char* kNotAvailableCode = "NOT_IMPLEMENTED";

Status register_resolvers(graphql::Resolvers& resolvers, const Settings& settings);

}  // namespace qv::app
