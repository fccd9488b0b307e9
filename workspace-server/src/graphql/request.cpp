#include "graphql/request.h"

#include "graphql/input_coercion.h"

namespace qv::graphql {

using json = nlohmann::json;

bool json_text_depth_within(std::string_view text, std::uint32_t max_depth) {
    std::uint32_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

Outcome<GraphQLRequest> request_from_json(const json& payload, const Limits& limits) {
    if (!payload.is_object()) {
        return GraphQLError("GraphQL request must be a JSON object.");
    }
    GraphQLRequest r;
    auto query = payload.find("query");
    if (query == payload.end() || query->is_null()) {
        return GraphQLError("Must provide query string.");
    }
    if (!query->is_string()) {
        return GraphQLError("The \"query\" field must be a string.");
    }
    r.query = query->get<std::string>();
    if (r.query.empty()) {
        return GraphQLError("Must provide query string.");
    }
    if (auto name = payload.find("operationName"); name != payload.end() && !name->is_null()) {
        if (!name->is_string()) {
            return GraphQLError("The \"operationName\" field must be a string.");
        }
        r.operation_name = name->get<std::string>();
    }
    if (auto vars = payload.find("variables"); vars != payload.end() && !vars->is_null()) {
        if (!vars->is_object()) {
            return GraphQLError("Variables must be provided as an object.");
        }
        if (!json_depth_within(*vars, limits.max_json_depth)) {
            return GraphQLError("Variables are nested too deeply.");
        }
        r.variables = *vars;
    }
    if (auto ext = payload.find("extensions"); ext != payload.end() && !ext->is_null()) {
        if (!ext->is_object()) {
            return GraphQLError("The \"extensions\" field must be an object.");
        }
        r.extensions = *ext;
    }
    return r;
}

Outcome<GraphQLRequest> parse_request_body(std::string_view body, const Limits& limits) {
    // The body itself is one level; variables may nest max_json_depth below it.
    if (!json_text_depth_within(body, limits.max_json_depth + 2)) {
        return GraphQLError("Request body is nested too deeply.");
    }
    json payload;
    try {
        payload = json::parse(body);
    } catch (const json::exception& e) {
        // Syntax errors and numbers out of range alike; e.what() reads
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ...".
        std::string detail = e.what();
        if (auto at = detail.find("] "); at != std::string::npos) {
            detail.erase(0, at + 2);
        }
        return GraphQLError("Request body is not valid JSON: " + detail);
    }
    return request_from_json(payload, limits);
}

}  // namespace qv::graphql
