/*
 * Walks an operation's selections recursively and multiplies what lies under a list field by the
 * page it asks for. estimate_cost() starts cost_of() at nesting 0; cost_of() calls itself for
 * fields and fragments, takes list sizes from page_of() and combines results through add() and
 * times(), which stop at kCeiling instead of wrapping.
 */
#include "graphql/cost.h"

#include <algorithm>
#include <string>

#include "graphql/include_directives.h"
#include "graphql/schema.h"

namespace qv::graphql {
namespace {

using json = nlohmann::json;

// Two values at or below this ceiling sum to at most half the range, so add() cannot wrap before
// std::min clamps the result.
constexpr std::uint64_t kCeiling = UINT64_MAX / 4;
// Fragments may spread fragments; validation refuses cycles, this only bounds the walk.
constexpr int kMaxNesting = 64;

std::uint64_t add(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kCeiling); }
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kCeiling / b ? kCeiling : a * b;
}

bool is_list(const TypeRef* type) { return type != nullptr && type->nullable().kind == TypeRef::Kind::List; }

// The page a list field asks for; the estimate for unpaged lists when it names none.
std::uint64_t page_of(const Selection& field, const json& variables, const Limits& limits) {
    for (const Argument& a : field.arguments) {
        if (a.name != "first" && a.name != "limit" && a.name != "take") continue;
        double size = -1;
        if (a.value.kind == ValueKind::Int) {
            auto n = json::parse(a.value.text, nullptr, false);
            if (n.is_number()) size = n.get<double>();
        } else if (a.value.kind == ValueKind::Variable) {
            auto it = variables.find(std::string(a.value.text));
            if (it != variables.end() && it->is_number()) size = it->get<double>();
        }
        // A negative or non-numeric size falls through to the next argument. A size of 0 is
        // accepted and leaves the list field costing 1.
        if (size >= 0) return static_cast<std::uint64_t>(std::min(size, static_cast<double>(limits.max_page_size)));
    }
    return limits.unpaged_list_estimate;
}

std::uint64_t cost_of(const std::vector<Selection>& selections, const json& variables, const Limits& limits, int nesting) {
    // Too deep a walk counts as the ceiling rather than 0, so cutting it short cannot make an
    // operation look cheap.
    if (nesting > kMaxNesting) return kCeiling;
    std::uint64_t total = 0;
    for (const Selection& s : selections) {
        if (!directive_says_include(s.directives, variables)) continue;
        if (s.kind == SelectionKind::InlineFragment) {
            total = add(total, cost_of(s.selections, variables, limits, nesting + 1));
        } else if (s.kind == SelectionKind::FragmentSpread) {
            if (s.fragment != nullptr) total = add(total, cost_of(s.fragment->selections, variables, limits, nesting + 1));
        } else if (s.meta != MetaField::Typename) {
            std::uint64_t below = cost_of(s.selections, variables, limits, nesting + 1);
            // With first: 50 (and a page cap no lower) and three plain fields below, 3 becomes
            // 150, and the field itself makes it 151.
            if (s.field != nullptr && is_list(s.field->type)) below = times(below, page_of(s, variables, limits));
            total = add(total, add(1, below));
        }
    }
    return total;
}

}  // namespace

std::uint64_t estimate_cost(const OperationDefinition& operation, const json& variables, const Limits& limits) {
    return cost_of(operation.selections, variables, limits, 0);
}

}  // namespace qv::graphql
