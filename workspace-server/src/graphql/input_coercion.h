#pragma once
// Coercion of input values against input types: the request's variables (JSON) and literal
// arguments of the document (which may refer to variables). Messages follow the usual GraphQL
// wording, e.g. `Variable "$id" got invalid value 1.5; ID cannot represent value: 1.5`.
//
// Threading: free functions without shared state.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphql/ast.h"
#include "graphql/error.h"
#include "graphql/limits.h"
#include "graphql/schema.h"

namespace qv::graphql {

// The coerced variables of `op` as a JSON object: defaults applied, variables that were
// neither given nor defaulted left out.
Outcome<nlohmann::json> coerce_variables(const OperationDefinition& op,
                                         const nlohmann::json& input, const Limits& limits);

struct LiteralError {
    std::string message;
    Location loc;
};

enum class Coerced { Value, Absent, Error };

// A literal against an input type. `variables` holds coerced variables; nullptr while
// validating, when variables count as valid (their use is checked apart). Absent means the
// literal is a variable without a value, so the caller applies a default or omits it.
Coerced coerce_literal(const Value& literal, const TypeRef& type, const nlohmann::json* variables,
                       nlohmann::json& out, LiteralError& error);

// The arguments of one field or directive as a JSON object with defaults applied.
bool coerce_arguments(const std::vector<InputValueDef>& defs, const std::vector<Argument>& args,
                      const nlohmann::json& variables, nlohmann::json& out, LiteralError& error);

// True when `value` nests no deeper than `max_depth` arrays and objects (checked without
// recursion, so any input is safe to test).
bool json_depth_within(const nlohmann::json& value, std::uint32_t max_depth);

}  // namespace qv::graphql
