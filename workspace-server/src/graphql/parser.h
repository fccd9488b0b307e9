#pragma once
// Parsers for executable GraphQL documents (operations and fragments) and for the schema
// definition language. Both refuse oversized input, too many tokens and nesting deeper than
// Limits::max_nesting before doing any work that grows with it, so no input can exhaust the
// stack. Errors carry their line and column.
//
// Threading: free functions without shared state.

#include <memory>
#include <string>

#include "graphql/ast.h"
#include "graphql/error.h"
#include "graphql/limits.h"

namespace qv::graphql {

Outcome<std::unique_ptr<Document>> parse_executable(std::string source, const Limits& limits);

// Schema definitions: scalar, type, interface, union, enum, input, directive and schema blocks
// with descriptions. Directives applied to definitions are read and ignored, except
// @deprecated, which is kept for introspection. "extend" is not supported.
Outcome<std::unique_ptr<Document>> parse_schema_definition(std::string source,
                                                            const Limits& limits);

}  // namespace qv::graphql
