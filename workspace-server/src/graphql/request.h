#pragma once
// The standard GraphQL request: {"query","operationName","variables","extensions"}, from an
// HTTP body or from a subscription message's payload, with clear errors for anything else.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "graphql/error.h"
#include "graphql/limits.h"

namespace qv::graphql {

struct GraphQLRequest {
    std::string query;
    std::string operation_name;  // empty when not given
    nlohmann::json variables = nlohmann::json::object();
    nlohmann::json extensions;   // null when not given
};

// Refuses malformed JSON, JSON nested deeper than Limits::max_json_depth (never handed to a
// recursive parser), a missing or empty query, and fields of the wrong type.
Outcome<GraphQLRequest> parse_request_body(std::string_view body, const Limits& limits);
Outcome<GraphQLRequest> request_from_json(nlohmann::json payload, const Limits& limits);

// True when the JSON text nests no deeper than max_depth arrays and objects.
bool json_text_depth_within(std::string_view text, std::uint32_t max_depth);

}  // namespace qv::graphql
