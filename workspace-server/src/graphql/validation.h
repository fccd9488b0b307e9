#pragma once
// Validation of an executable document against a schema and the request limits, in the usual
// GraphQL rules and wording (unknown fields, arguments, types and fragments, leaf selections,
// variable definitions and usage, fragment spreads and cycles, operation names, conflicting
// response keys), plus this server's limits: query depth, root fields, aliases, page sizes
// and introspection.
//
// Validation also annotates the document for execution: field definitions, fragment links
// and resolved types, so execution never looks a name up again.
//
// Threading: mutates `doc`; run it before the document is shared.

#include <vector>

#include "graphql/ast.h"
#include "graphql/error.h"
#include "graphql/limits.h"
#include "graphql/schema.h"

namespace qv::graphql {

// Every error found; the document may be executed only when the list is empty.
std::vector<GraphQLError> validate(const Schema& schema, Document& doc, const Limits& limits);

}  // namespace qv::graphql
