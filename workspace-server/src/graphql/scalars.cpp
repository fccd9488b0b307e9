/*
 * Converts scalar values in three directions: JSON input to its coerced form, document literals to
 * the same form, and resolver results to response text. Input and literals are held to strict
 * kinds, while serialization also accepts some near matches, such as a boolean for an Int.
 * DateTime and Uint8Array string literals go through the JSON input path, so both routes give one
 * result. Failures return false with a message in error, most of them quoting the value through
 * inspect or print_value.
 */
#include "graphql/scalars.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "graphql/base64.h"
#include "graphql/datetime.h"
#include "graphql/printer.h"

namespace qv::graphql {

namespace {

using json = nlohmann::json;

// Held as doubles, which represent both 32-bit limits exactly, so the range can be tested before a
// value is cast to an integer.
constexpr double kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr double kIntMax = std::numeric_limits<std::int32_t>::max();

// Always returns false, so a caller can set the message and leave in one statement.
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// Integer value of a JSON number when it has one (1.0 counts, 1.5 does not).
bool integral(const json& v, double& out) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
        out = v.get<double>();
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // NaN and infinity are ruled out first, since trunc(infinity) equals infinity and would
        // pass as whole.
        if (std::isfinite(d) && std::trunc(d) == d) {
            out = d;
            return true;
        }
    }
    return false;
}

bool coerce_int(const json& in, json& out, std::string& error) {
    double d = 0;
    if (!integral(in, d)) {
        return fail(error, "Int cannot represent non-integer value: " + inspect(in));
    }
    if (d < kIntMin || d > kIntMax) {
        return fail(error, "Int cannot represent non 32-bit signed integer value: " + inspect(in));
    }
    // The cast is well defined only because the range was checked above. 3.0 is stored as the
    // integer 3, and 2147483648 never gets here.
    out = static_cast<std::int64_t>(d);
    return true;
}

// Accepts base64 text, an array of byte values, an object with index keys or a binary value, and
// yields base64 text for each of them. An empty array or object counts as zero bytes.
// Serialization uses it too, so results may take the same shapes.
bool coerce_bytes(const json& in, json& out, std::string& error) {
    if (in.is_string()) {
        // Decoding serves only as a check; the client's own text is kept, not encoded again.
        if (!base64_decode(in.get_ref<const std::string&>())) {
            return fail(error, "Uint8Array cannot represent a non base64 value: " + inspect(in));
        }
        out = in;
        return true;
    }
    std::vector<std::uint8_t> bytes;
    auto take = [&](const json& b) {
        // Stricter than Int: 12.0 is a floating-point number here and is refused, as are -1 and
        // 256.
        if (!b.is_number_integer() && !b.is_number_unsigned()) {
            return false;
        }
        auto n = b.get<std::int64_t>();
        if (n < 0 || n > 255) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(n));
        return true;
    };
    bool ok = true;
    if (in.is_array()) {
        for (const auto& b : in) {
            // Once one element fails, take is no longer called and ok stays false.
            ok = ok && take(b);
        }
    } else if (in.is_object()) {
        // JSON.stringify of a Uint8Array: {"0":12,"1":34,...}
        for (std::size_t i = 0; ok && i < in.size(); ++i) {
            // Looking up each index in turn keeps the bytes in numeric order, whatever order the
            // keys are stored in ("10" sorts before "2"). It also proves the keys have no gaps:
            // {"0":12,"2":34} has size 2, so "1" is looked up, not found, and the value is
            // refused.
            auto it = in.find(std::to_string(i));
            ok = it != in.end() && take(*it);
        }
    } else if (in.is_binary()) {
        const auto& b = in.get_binary();
        bytes.assign(b.begin(), b.end());
    } else {
        ok = false;
    }
    if (!ok) {
        return fail(error, "Uint8Array cannot represent value: " + inspect(in));
    }
    out = base64_encode(bytes.data(), bytes.size());
    return true;
}

}  // namespace

std::string inspect(const json& value) {
    // The replace handler substitutes invalid UTF-8; the default one would throw while an error
    // message is being built.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    // A text of 100 bytes is kept whole; a longer one becomes 97 bytes plus three dots, so a large
    // input cannot swell the message.
    if (text.size() > 100) {
        text.resize(97);
        text += "...";
    }
    return text;
}

bool coerce_scalar_input(ScalarKind kind, const json& in, json& out, std::string& error) {
    switch (kind) {
        case ScalarKind::Int: return coerce_int(in, out, error);
        case ScalarKind::Float:
            if (!in.is_number()) {
                return fail(error, "Float cannot represent non numeric value: " + inspect(in));
            }
            out = in.get<double>();
            return true;
        case ScalarKind::String:
            if (!in.is_string()) {
                return fail(error, "String cannot represent a non string value: " + inspect(in));
            }
            out = in;
            return true;
        case ScalarKind::Boolean:
            if (!in.is_boolean()) {
                return fail(error, "Boolean cannot represent a non boolean value: " + inspect(in));
            }
            out = in;
            return true;
        case ScalarKind::ID:
            if (in.is_string()) {
                out = in;
                return true;
            }
            if (in.is_number_integer() || in.is_number_unsigned()) {
                // IDs are strings once coerced, so 42 and "42" both become "42". A float such as
                // 42.0 is refused.
                out = in.dump();
                return true;
            }
            return fail(error, "ID cannot represent value: " + inspect(in));
        case ScalarKind::DateTime: {
            if (in.is_string()) {
                if (auto ms = parse_iso8601(in.get_ref<const std::string&>())) {
                    // The parsed time is formatted again, so resolvers see one notation however
                    // the client wrote it.
                    out = format_iso8601(*ms);
                    return true;
                }
            }
            return fail(error, "DateTime cannot represent an invalid date-time value: " + inspect(in));
        }
        case ScalarKind::Uint8Array: return coerce_bytes(in, out, error);
        case ScalarKind::JSON:
        // Passed on without any check; a custom scalar's rules are not applied here.
        case ScalarKind::Custom: out = in; return true;
    }
    return fail(error, "Unknown scalar");
}

bool coerce_scalar_literal(ScalarKind kind, const Value& lit, json& out, std::string& error) {
    const std::string printed = print_value(lit);
    switch (kind) {
        case ScalarKind::Int: {
            if (lit.kind != ValueKind::Int) {
                return fail(error, "Int cannot represent non-integer value: " + printed);
            }
            std::int64_t n = 0;
            auto r = std::from_chars(lit.text.data(), lit.text.data() + lit.text.size(), n);
            // Two kinds of overflow meet here: 2147483648 fits n but fails the range test, while a
            // number too long for 64 bits is reported through r.ec.
            if (r.ec != std::errc() || n < std::numeric_limits<std::int32_t>::min() ||
                n > std::numeric_limits<std::int32_t>::max()) {
                return fail(error, "Int cannot represent non 32-bit signed integer value: " + printed);
            }
            out = n;
            return true;
        }
        case ScalarKind::Float: {
            if (lit.kind != ValueKind::Int && lit.kind != ValueKind::Float) {
                return fail(error, "Float cannot represent non numeric value: " + printed);
            }
            double d = 0;
            auto r = std::from_chars(lit.text.data(), lit.text.data() + lit.text.size(), d);
            // An Int literal is fine here, so 3 becomes 3.0. One beyond the range of double, such
            // as 1e999, is refused through r.ec.
            if (r.ec != std::errc() || !std::isfinite(d)) {
                return fail(error, "Float cannot represent non numeric value: " + printed);
            }
            out = d;
            return true;
        }
        case ScalarKind::String:
            if (lit.kind != ValueKind::String) {
                return fail(error, "String cannot represent a non string value: " + printed);
            }
            out = std::string(lit.text);
            return true;
        case ScalarKind::Boolean:
            if (lit.kind != ValueKind::Boolean) {
                return fail(error, "Boolean cannot represent a non boolean value: " + printed);
            }
            out = lit.boolean;
            return true;
        case ScalarKind::ID:
            if (lit.kind != ValueKind::String && lit.kind != ValueKind::Int) {
                return fail(error, "ID cannot represent a non-string and non-integer value: " + printed);
            }
            // Taken from the literal's text without parsing, so an integer ID may have more digits
            // than 64 bits can hold.
            out = std::string(lit.text);
            return true;
        case ScalarKind::DateTime:
            if (lit.kind == ValueKind::String) {
                // Wrapped as JSON so that a literal is checked and normalized exactly like a
                // variable's value.
                return coerce_scalar_input(kind, json(std::string(lit.text)), out, error);
            }
            return fail(error, "DateTime cannot represent an invalid date-time value: " + printed);
        case ScalarKind::Uint8Array:
            if (lit.kind == ValueKind::String) {
                return coerce_scalar_input(kind, json(std::string(lit.text)), out, error);
            }
            return fail(error, "Uint8Array cannot represent value: " + printed);
        case ScalarKind::JSON:
        // These two have no conversion here and end in the error below, so a caller has to handle
        // them before calling.
        case ScalarKind::Custom: break;
    }
    return fail(error, "Scalar literal needs the caller's conversion");
}

bool serialize_scalar(ScalarKind kind, const json& v, JsonWriter& out, std::uint32_t max_json_depth,
                      std::string& error) {
    switch (kind) {
        case ScalarKind::Int: {
            double d = 0;
            // Looser than input: true is written as 1, though coerce_int would refuse it.
            if (v.is_boolean()) {
                out.integer(v.get<bool>() ? 1 : 0);
                return true;
            }
            if (!integral(v, d)) {
                return fail(error, "Int cannot represent non-integer value: " + inspect(v));
            }
            if (d < kIntMin || d > kIntMax) {
                return fail(error, "Int cannot represent non 32-bit signed integer value: " + inspect(v));
            }
            out.integer(static_cast<std::int64_t>(d));
            return true;
        }
        case ScalarKind::Float:
            if (v.is_number_integer()) {
                out.integer(v.get<std::int64_t>());
                return true;
            }
            if (v.is_number()) {
                double d = v.get<double>();
                // JSON has no notation for NaN or infinity, so these become an error instead of
                // broken output.
                if (!std::isfinite(d)) {
                    return fail(error, "Float cannot represent non numeric value: " + inspect(v));
                }
                out.number(d);
                return true;
            }
            if (v.is_boolean()) {
                out.integer(v.get<bool>() ? 1 : 0);
                return true;
            }
            return fail(error, "Float cannot represent non numeric value: " + inspect(v));
        case ScalarKind::String:
            if (v.is_string()) {
                out.string(v.get_ref<const std::string&>());
                return true;
            }
            if (v.is_number() || v.is_boolean()) {
                // dump gives the JSON spelling, so 1.5 is written as "1.5" and true as "true".
                out.string(v.dump());
                return true;
            }
            return fail(error, "String cannot represent value: " + inspect(v));
        case ScalarKind::Boolean:
            if (v.is_boolean()) {
                out.boolean(v.get<bool>());
                return true;
            }
            if (v.is_number()) {
                // Any number other than zero counts as true.
                out.boolean(v.get<double>() != 0);
                return true;
            }
            return fail(error, "Boolean cannot represent a non boolean value: " + inspect(v));
        case ScalarKind::ID:
            if (v.is_string()) {
                out.string(v.get_ref<const std::string&>());
                return true;
            }
            if (v.is_number_integer() || v.is_number_unsigned()) {
                out.string(v.dump());
                return true;
            }
            return fail(error, "ID cannot represent value: " + inspect(v));
        case ScalarKind::DateTime:
            if (v.is_string()) {
                // Written as the resolver gave it; unlike input, it is neither parsed nor put into
                // the common format.
                out.string(v.get_ref<const std::string&>());
                return true;
            }
            if (v.is_number_integer() || v.is_number_unsigned()) {
                out.string(format_iso8601(v.get<std::int64_t>()));  // milliseconds since 1970
                return true;
            }
            return fail(error, "DateTime cannot represent value: " + inspect(v));
        case ScalarKind::Uint8Array: {
            json text;
            // On success text always holds a string, which the get_ref below relies on.
            if (!coerce_bytes(v, text, error)) {
                return false;
            }
            out.string(text.get_ref<const std::string&>());
            return true;
        }
        case ScalarKind::JSON:
        case ScalarKind::Custom: {
            // The writer may already have emitted part of the value when it meets the depth limit.
            // Cutting back to this mark removes that part, so the response is as it was before the
            // call.
            const std::size_t mark = out.size();
            if (!out.value(v, max_json_depth)) {
                out.truncate(mark);
                return fail(error, "JSON value is nested too deeply.");
            }
            return true;
        }
    }
    return fail(error, "Unknown scalar");
}

}  // namespace qv::graphql
