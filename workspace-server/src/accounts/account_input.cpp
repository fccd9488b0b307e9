/*
 * Normalizes and checks form input without keeping any state. valid_email leans on valid_utf8, so
 * an accepted address can be put into JSON; the checks only answer yes or no and leave the text as
 * it is.
 */
#include "accounts/account_input.h"

#include <algorithm>
#include <cctype>

namespace qv::accounts {

std::string normalize_email(std::string_view email) {
    while (!email.empty() && std::isspace(static_cast<unsigned char>(email.front())) != 0) email.remove_prefix(1);
    while (!email.empty() && std::isspace(static_cast<unsigned char>(email.back())) != 0) email.remove_suffix(1);
    std::string out(email);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool valid_email(std::string_view email) {
    // Counts bytes, not characters.
    if (email.size() > 254) return false;
    auto at = email.find('@');
    if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) return false;
    auto domain = email.substr(at + 1);
    auto dot = domain.find('.');
    // For "a@" the domain is empty, so the search finds no dot and the test ends before back() is
    // called on an empty view.
    if (dot == 0 || dot == std::string_view::npos || domain.back() == '.') return false;
    return valid_utf8(email) && std::none_of(email.begin(), email.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return std::isspace(u) != 0 || std::iscntrl(u) != 0;
    });
}

// Upper case is refused, not folded, so callers lower the text first.
bool valid_dns_label(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        // Cannot wrap, because i is below the size. A lone 0xC3 at the end needs 1 more byte, has
        // 0, and is refused.
        if (extra > text.size() - 1 - i) return false;  // cut short
        for (std::size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by the number of extra bytes; it gives the smallest code point that needs that
        // length. The bytes C0 AF decode to 0x2F, below 0x80, so this overlong form is refused.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace qv::accounts
