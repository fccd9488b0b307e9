#pragma once
// Whether @skip and @include leave a selection in, given the operation's variables. Shared by
// execution's planning and the cost estimate, so both count exactly what runs.
// Threading: pure function.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphql/ast.h"

namespace qv::graphql {

inline bool directive_says_include(const std::vector<Directive>& dirs, const nlohmann::json& variables) {
    for (const Directive& d : dirs) {
        if (d.name != "skip" && d.name != "include") {
            continue;
        }
        bool value = false;
        for (const Argument& a : d.arguments) {
            if (a.value.kind == ValueKind::Boolean) {
                value = a.value.boolean;
            } else if (a.value.kind == ValueKind::Variable) {
                auto it = variables.find(std::string(a.value.text));
                value = it != variables.end() && it->is_boolean() && it->get<bool>();
            }
        }
        if ((d.name == "skip") == value) {
            return false;
        }
    }
    return true;
}

}  // namespace qv::graphql
