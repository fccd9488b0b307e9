#pragma once
// How much work an operation asks for, estimated before it runs. Depth, alias and page limits
// each hold, yet thirty root fields of five hundred records each still make one small request
// answer megabytes; the estimate multiplies them out so such a request is refused up front.
//
// Each field costs one for every object it is asked on. A list field multiplies what is
// selected below it by its page size (first, limit or take, literal or from a variable) or, when
// it has none, by `Limits::unpaged_list_estimate`. `__typename` costs nothing. Fields that
// @skip/@include leave out are not counted.
// Threading: pure function over an immutable document.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "graphql/ast.h"
#include "graphql/limits.h"

namespace qv::graphql {

// Saturates rather than overflows; anything at or past the limit is simply too much.
std::uint64_t estimate_cost(const OperationDefinition& operation, const nlohmann::json& variables, const Limits& limits);

}  // namespace qv::graphql
