#pragma once
// Builds a JSON object member by member. Records answer thousands of members per page, and
// nlohmann's brace lists build a two-element array per member before the object: adding
// members straight into the map, in key order with its end as the hint, costs one node and
// one comparison each. Out of order they still land right, only through a search.
// Threading: a plain local builder.

#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace qv {

class JsonMembers {
public:
    JsonMembers() : value_(nlohmann::json::value_t::object), map_(value_.get_ref<nlohmann::json::object_t&>()) {}
    JsonMembers(const JsonMembers&) = delete;
    JsonMembers& operator=(const JsonMembers&) = delete;

    JsonMembers& add(std::string_view key, nlohmann::json value) {
        map_.emplace_hint(map_.end(), key, std::move(value));
        return *this;
    }
    nlohmann::json take() { return std::move(value_); }

private:
    nlohmann::json value_;
    nlohmann::json::object_t& map_;
};

}  // namespace qv
