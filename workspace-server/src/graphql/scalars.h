#pragma once
// Input coercion and result serialization of the scalar types. Error texts follow the usual
// GraphQL wording ("Int cannot represent non-integer value: 1.5") so clients see familiar
// messages.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "graphql/ast.h"
#include "graphql/json_writer.h"
#include "graphql/schema.h"

namespace qv::graphql {

// A JSON input value (a variable) to the scalar's internal form: DateTime normalized to UTC
// text with milliseconds, Uint8Array to base64 text (also accepted as an array of bytes or the
// {"0":..,"1":..} object that JSON.stringify makes of a Uint8Array).
bool coerce_scalar_input(ScalarKind kind, const nlohmann::json& in, nlohmann::json& out,
                         std::string& error);

// A literal of the document to the scalar's internal form. Not for JSON and custom scalars,
// whose literals are converted by the caller (they may hold variables).
bool coerce_scalar_literal(ScalarKind kind, const Value& literal, nlohmann::json& out,
                           std::string& error);

// Writes a resolved value as the scalar; on failure writes nothing and sets `error`.
bool serialize_scalar(ScalarKind kind, const nlohmann::json& value, JsonWriter& out,
                      std::uint32_t max_json_depth, std::string& error);

// Short text form of a value for error messages (JSON, cut at 100 characters).
std::string inspect(const nlohmann::json& value);

}  // namespace qv::graphql
