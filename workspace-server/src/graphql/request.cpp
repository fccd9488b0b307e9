#include "graphql/request.h"

#include <simdjson.h>

#include <optional>

#include "graphql/input_coercion.h"

namespace qv::graphql {

using json = nlohmann::json;

namespace {

// The value as nlohmann's own parser builds it from the same text: non-negative integers
// unsigned, and of repeated keys the last. False when arrays and objects nest deeper than
// `depth_left`, the limit the text scan applies to bodies the fallback reads.
bool to_json(simdjson::dom::element e, std::uint32_t depth_left, json& out) {
    using Type = simdjson::dom::element_type;
    switch (e.type()) {
        case Type::ARRAY: {
            if (depth_left == 0) {
                return false;
            }
            out = json::array();
            // Held by value: a range-for over the result's temporary would dangle.
            const simdjson::dom::array items = e.get_array().value_unsafe();
            for (simdjson::dom::element item : items) {
                if (!to_json(item, depth_left - 1, out.emplace_back())) {
                    return false;
                }
            }
            return true;
        }
        case Type::OBJECT: {
            if (depth_left == 0) {
                return false;
            }
            out = json::object();
            const simdjson::dom::object members = e.get_object().value_unsafe();
            for (simdjson::dom::key_value_pair member : members) {
                // A repeated key's value replaces the earlier one whole.
                if (!to_json(member.value, depth_left - 1, out[std::string(member.key)])) {
                    return false;
                }
            }
            return true;
        }
        case Type::INT64: {
            std::int64_t v = e.get_int64().value_unsafe();
            out = v >= 0 ? json(static_cast<std::uint64_t>(v)) : json(v);
            return true;
        }
        case Type::UINT64:
            out = e.get_uint64().value_unsafe();
            return true;
        case Type::DOUBLE:
            out = e.get_double().value_unsafe();
            return true;
        case Type::STRING:
            out = std::string(e.get_string().value_unsafe());
            return true;
        case Type::BOOL:
            out = e.get_bool().value_unsafe();
            return true;
        case Type::NULL_VALUE:
            break;
    }
    out = nullptr;
    return true;
}

enum class FastRead : std::uint8_t { Read, TooDeep, Refused };

// Most of a request body is its document, and nlohmann's parser reads a string a character at
// a time, which made reading the body a quarter of a small mutation's cost. simdjson reads it
// at memory speed; whatever it refuses (malformed text, numbers beyond 64 bits) is parsed again
// by nlohmann, whose answer and error texts stay the ones clients see. The depth limit is
// checked while converting, so a body simdjson reads is never scanned a second time.
FastRead fast_parse(std::string_view body, std::uint32_t max_depth, json& out) {
    // A parser keeps its buffers between documents; one per thread, as it is not thread-safe.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(body.data(), body.size(), true).get(root) != simdjson::SUCCESS) {
        return FastRead::Refused;
    }
    return to_json(root, max_depth, out) ? FastRead::Read : FastRead::TooDeep;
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
    const std::uint32_t max_depth = limits.max_json_depth + 2;
    json payload;
    switch (fast_parse(body, max_depth, payload)) {
        case FastRead::Read:
            return request_from_json(std::move(payload), limits);
        case FastRead::TooDeep:
            return GraphQLError("Request body is nested too deeply.");
        case FastRead::Refused:
            break;
    }
    // Checked on the text before nlohmann's recursive parser sees it.
    if (!json_text_depth_within(body, max_depth)) {
        return GraphQLError("Request body is nested too deeply.");
    }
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
