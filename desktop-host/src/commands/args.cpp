/*
 * Turns the JSON a page sends into typed C++ values. Each accessor looks its member up through
 * find, tests the JSON type before converting, and reports a mismatch through missing with the
 * argument's name. The optional variants put "absent" and "null" into a successful Result holding
 * an empty optional, so a caller tests the Result first and the optional second.
 */
#include "commands/args.h"

#include <limits>

namespace qv::host::commands {
namespace {

// Folds "args is not an object" and "no such member" into one null pointer. The pointer refers
// into args and is usable only while args lives unchanged.
const nlohmann::json* find(const nlohmann::json& args, std::string_view name) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(name);
    return it == args.end() ? nullptr : &*it;
}

Error missing(std::string_view name, std::string_view what) {
    return Error{"argument \"" + std::string(name) + "\" must be " + std::string(what)};
}

}  // namespace

Result<std::string> text_arg(const nlohmann::json& args, std::string_view name) {
    const auto* value = find(args, name);
    if (value == nullptr || !value->is_string()) return missing(name, "a text");
    return value->get<std::string>();
}

Result<std::optional<std::string>> optional_text_arg(const nlohmann::json& args, std::string_view name) {
    const auto* value = find(args, name);
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) return missing(name, "a text or null");
    return std::optional<std::string>(value->get<std::string>());
}

// Relies on is_number_integer being true for signed and unsigned numbers but not for 3.0. A value
// above the signed 64-bit range turns negative in the first comparison and is refused there;
// 4294967296 passes that one and fails the upper limit.
Result<std::uint32_t> unsigned_arg(const nlohmann::json& args, std::string_view name) {
    const auto* value = find(args, name);
    // Parsed page input is unsigned; values built in C++ may be signed.
    if (value == nullptr || !value->is_number_integer() || value->get<std::int64_t>() < 0 ||
        value->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        return missing(name, "a whole number from 0 to 4294967295");
    }
    return static_cast<std::uint32_t>(value->get<std::uint64_t>());
}

Result<std::optional<std::int64_t>> optional_integer_arg(const nlohmann::json& args, std::string_view name) {
    const auto* value = find(args, name);
    if (value == nullptr || value->is_null()) return std::optional<std::int64_t>{};
    // The unsigned case has to come first, because is_number_integer accepts unsigned numbers too.
    // Without it 9223372036854775808 would reach the last line and come out negative.
    if (value->is_number_unsigned()) {
        if (value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return missing(name, "a whole number or null");
        }
        return std::optional<std::int64_t>(static_cast<std::int64_t>(value->get<std::uint64_t>()));
    }
    if (!value->is_number_integer()) return missing(name, "a whole number or null");
    return std::optional<std::int64_t>(value->get<std::int64_t>());
}

Result<ResourceId> rid_arg(const nlohmann::json& args, std::string_view name) { return unsigned_arg(args, name); }

Result<std::optional<ResourceId>> optional_rid_arg(const nlohmann::json& args, std::string_view name) {
    const auto* value = find(args, name);
    if (value == nullptr || value->is_null()) return std::optional<ResourceId>{};
    auto id = unsigned_arg(args, name);
    if (!id) return Error{id.error()};
    return std::optional<ResourceId>(*id);
}

// Null counts as absent. The result is a copy, independent of args.
Result<nlohmann::json> object_arg(const nlohmann::json& args, std::string_view name) {
    const auto* value = find(args, name);
    if (value == nullptr || value->is_null()) return nlohmann::json::object();
    if (!value->is_object()) return missing(name, "an object");
    return *value;
}

Result<std::vector<std::uint8_t>> bytes_arg(const nlohmann::json& args, std::string_view name) {
    const auto* value = find(args, name);
    if (value == nullptr || !value->is_array()) return missing(name, "an array of bytes");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value->size());
    for (const auto& item : *value) {
        // The range is tested before the narrowing cast, which would otherwise turn 256 into 0.
        // One bad element rejects the whole array.
        if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255) {
            return missing(name, "an array of bytes");
        }
        bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
    }
    return bytes;
}

}  // namespace qv::host::commands
