#pragma once
// Glob matching where "*" stands for any run of characters (including none and including "/");
// every other character matches only itself. Used for window labels and address scopes.

#include <string_view>

namespace qv::host {

bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace qv::host
