#pragma once
// GraphQL text of a literal value, as error messages quote it: "abc", [1, 2], {a: RED}, $id.

#include <string>

#include "graphql/ast.h"

namespace qv::graphql {

std::string print_value(const Value& value);

}  // namespace qv::graphql
