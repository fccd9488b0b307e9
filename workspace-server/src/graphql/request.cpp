#include "graphql/request.h"

#include <simdjson.h>

#include <optional>

#include "graphql/input_coercion.h"

namespace qv::graphql {

using json = nlohmann::json;

namespace {

// The value as nlohmann's own parser builds it from the same text: non-negative integers
// unsigned, and of repeated keys the last.
json to_json(simdjson::dom::element e) {
    using Type = simdjson::dom::element_type;
    switch (e.type()) {
        case Type::ARRAY: {
            json out = json::array();
            // Held by value: a range-for over the result's temporary would dangle.
            const simdjson::dom::array items = e.get_array().value_unsafe();
            for (simdjson::dom::element item : items) {
                out.push_back(to_json(item));
            }
            return out;
        }
        case Type::OBJECT: {
            json out = json::object();
            const simdjson::dom::object members = e.get_object().value_unsafe();
            for (simdjson::dom::key_value_pair member : members) {
                out[std::string(member.key)] = to_json(member.value);
            }
            return out;
        }
        case Type::INT64: {
            std::int64_t v = e.get_int64().value_unsafe();
            return v >= 0 ? json(static_cast<std::uint64_t>(v)) : json(v);
        }
        case Type::UINT64:
            return e.get_uint64().value_unsafe();
        case Type::DOUBLE:
            return e.get_double().value_unsafe();
        case Type::STRING:
            return std::string(e.get_string().value_unsafe());
        case Type::BOOL:
            return e.get_bool().value_unsafe();
        case Type::NULL_VALUE:
            break;
    }
    return nullptr;
}

// Most of a request body is its document, and nlohmann's parser reads a string a character at
// a time, which made reading the body a quarter of a small mutation's cost. simdjson reads it
// at memory speed; whatever it refuses (malformed text, numbers beyond 64 bits) is parsed again
// by nlohmann, whose answer and error texts stay the ones clients see.
std::optional<json> fast_parse(std::string_view body) {
    // A parser keeps its buffers between documents; one per thread, as it is not thread-safe.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(body.data(), body.size(), true).get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return to_json(root);
}

}  // namespace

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

Outcome<GraphQLRequest> request_from_json(json payload, const Limits& limits) {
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
    r.query = std::move(query->get_ref<std::string&>());
    if (r.query.empty()) {
        return GraphQLError("Must provide query string.");
    }
    if (auto name = payload.find("operationName"); name != payload.end() && !name->is_null()) {
        if (!name->is_string()) {
            return GraphQLError("The \"operationName\" field must be a string.");
        }
        r.operation_name = std::move(name->get_ref<std::string&>());
    }
    if (auto vars = payload.find("variables"); vars != payload.end() && !vars->is_null()) {
        if (!vars->is_object()) {
            return GraphQLError("Variables must be provided as an object.");
        }
        if (!json_depth_within(*vars, limits.max_json_depth)) {
            return GraphQLError("Variables are nested too deeply.");
        }
        r.variables = std::move(*vars);
    }
    if (auto ext = payload.find("extensions"); ext != payload.end() && !ext->is_null()) {
        if (!ext->is_object()) {
            return GraphQLError("The \"extensions\" field must be an object.");
        }
        r.extensions = std::move(*ext);
    }
    return r;
}

Outcome<GraphQLRequest> parse_request_body(std::string_view body, const Limits& limits) {
    // The body itself is one level; variables may nest max_json_depth below it.
    if (!json_text_depth_within(body, limits.max_json_depth + 2)) {
        return GraphQLError("Request body is nested too deeply.");
    }
    if (auto payload = fast_parse(body)) {
        return request_from_json(std::move(*payload), limits);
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
    return request_from_json(std::move(payload), limits);
}

}  // namespace qv::graphql
