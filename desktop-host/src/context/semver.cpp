/*
 * Splits version text into three 64-bit numbers and two optional strings, and joins them again.
 * parse_semver works from the right end inwards: build first, then pre-release, then the numbers,
 * with rest holding what is still unread. The first bad piece ends the parse with an error that
 * quotes the whole input. A parsed version prints through to_string as the text it came from.
 */
#include "context/semver.h"

#include <charconv>
#include <limits>

namespace qv::host {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool parse_number(std::string_view text, std::uint64_t& out) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    for (char c : text) {
        if (!is_digit(c)) return false;
    }
    // The loop above has ruled out signs and letters, so from_chars fails here only when the value
    // does not fit in 64 bits.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Dot-separated, non-empty identifiers; numeric ones of a pre-release may not have leading zeros.
bool valid_identifiers(std::string_view text, bool numeric_rule) {
    if (text.empty()) return false;
    std::size_t start = 0;
    // The bound includes text.size() to catch a trailing dot: for "rc." start becomes 3, the part
    // is empty and the text is rejected.
    while (start <= text.size()) {
        std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty()) return false;
        bool all_digits = true;
        for (char c : part) {
            if (!is_identifier_char(c)) return false;
            all_digits = all_digits && is_digit(c);
        }
        if (numeric_rule && all_digits && part.size() > 1 && part[0] == '0') return false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

}  // namespace

std::string SemVer::to_string() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty()) text += "-" + pre_release;
    if (!build.empty()) text += "+" + build;
    return text;
}

Result<SemVer> parse_semver(std::string_view text) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    SemVer version;
    std::string_view rest = text;
    // The plus is handled first because build metadata may hold dashes: in "1.0.0+a-b" a search
    // for the dash first would take "b" as a pre-release.
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        if (!valid_identifiers(version.build, false)) return Error{"invalid build metadata in version " + quoted};
        rest = rest.substr(0, plus);
    }
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        if (!valid_identifiers(version.pre_release, true)) return Error{"invalid pre-release in version " + quoted};
        rest = rest.substr(0, dash);
    }
    std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        std::size_t dot = rest.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return Error{"version " + quoted + " is not major.minor.patch"};
        if (!parse_number(rest.substr(0, dot), *parts[i])) return Error{"invalid number in version " + quoted};
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    }
    return version;
}

}  // namespace qv::host
