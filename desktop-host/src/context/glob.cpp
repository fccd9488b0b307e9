/*
 * Matches the whole text, not a part of it, against a pattern where '*' stands for any run of
 * characters, even none.
 */
#include "context/glob.h"

#include <cstddef>

namespace qv::host {

bool glob_match(std::string_view pattern, std::string_view text) {
    // Greedy match with one backtrack point: linear in practice, never exponential.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // The latest '*' takes one more character: "*ab" on "aab" fails at index 1, then
            // matches from there.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Leftover pattern means failure, as with "ab" on "a".
    return p == pattern.size();
}

}  // namespace qv::host
