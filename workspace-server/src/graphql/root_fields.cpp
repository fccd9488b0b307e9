/*
 * Flattens an operation's top-level selections into a list of field names. collect walks them
 * depth first and descends into fragments but not into a field's own selections, so nested fields
 * are left out. The names are views, usable only while the text they point into lives.
 */
#include "graphql/root_fields.h"

namespace qv::graphql {
namespace {

// Validation refuses fragment cycles; the depth bound only keeps a bug from recursing forever.
constexpr int kMaxFragmentDepth = 64;

void collect(const std::vector<Selection>& selections, int depth, std::vector<std::string_view>& out) {
    if (depth > kMaxFragmentDepth) return;
    for (const auto& s : selections) {
        switch (s.kind) {
            case SelectionKind::Field:
                out.push_back(s.name);
                break;
            case SelectionKind::InlineFragment:
                collect(s.selections, depth + 1, out);
                break;
            case SelectionKind::FragmentSpread:
                // A spread with no linked fragment adds nothing.
                if (s.fragment != nullptr) collect(s.fragment->selections, depth + 1, out);
                break;
        }
    }
}

}  // namespace

std::vector<std::string_view> root_field_names(const PreparedOperation& operation) {
    std::vector<std::string_view> names;
    collect(operation.operation().selections, 0, names);
    return names;
}

}  // namespace qv::graphql
