#pragma once
// Reading members of JSON that came from outside. nlohmann's value() throws when a member has
// another type than the fallback's, which turned a wrong type in a request into a crash; these
// answer the fallback instead, so the caller's own validation decides what to say.
// Threading: pure functions.

#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace qv {

// The member's text, or `fallback` when `object` is no object, or the member is missing or no string.
inline std::string text_member(const nlohmann::json& object, std::string_view key, std::string_view fallback = {}) {
    if (!object.is_object()) return std::string(fallback);
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// The member's truth value, or `fallback` when it is missing, null or no boolean.
inline bool bool_member(const nlohmann::json& object, std::string_view key, bool fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// The member as a number of type T, or `fallback` when it is missing, null or no number.
template <typename T>
T number_member(const nlohmann::json& object, std::string_view key, T fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if constexpr (std::is_integral_v<T>) {
        return it->is_number_integer() ? it->get<T>() : fallback;
    } else {
        return it->is_number() ? it->get<T>() : fallback;
    }
}

}  // namespace qv
