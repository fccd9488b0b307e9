#pragma once
// The root fields an operation selects, looked up through inline fragments and fragment
// spreads, so a transport can apply rules to the operation as a whole (for example, at most one
// sign-in per request) before anything runs. Fields under @skip or @include are counted too:
// the rule holds for what a request could run, whatever its variables.
//
// Threading: pure function over an immutable operation.

#include <string_view>
#include <vector>

#include "graphql/prepared_operation.h"

namespace qv::graphql {

// Field names (not aliases), once per selection, in document order.
std::vector<std::string_view> root_field_names(const PreparedOperation& operation);

}  // namespace qv::graphql
