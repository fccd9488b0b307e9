/*
 * Small readers that turn request arguments, raw text and real columns into plain values.
 */
#include "spaces/support.h"

#include <cstdlib>

namespace qv::spaces {

std::optional<std::vector<std::string>> arg_ids(const graphql::ResolveParams& p, const char* name) {
    auto it = p.args.find(name);
    if (it == p.args.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& id : *it) {
        // Other types are skipped, so the result can be shorter than the argument.
        if (id.is_string()) ids.push_back(id.get<std::string>());
    }
    return ids;
}

std::string trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n\f\v");
    // Both indexes are inclusive, hence the 1: in " ab " they are 1 and 2, giving length 2.
    return std::string(text.substr(first, last - first + 1));
}

double real_column(const storage::Statement& q, int column) {
    if (q.is_null(column)) return 0.0;
    std::string text = q.text(column);
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace qv::spaces
