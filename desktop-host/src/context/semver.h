#pragma once
// Semantic versions (major.minor.patch with optional pre-release and build parts).

#include <cstdint>
#include <string>
#include <string_view>

#include "qv/result.h"

namespace qv::host {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // without the leading "-"
    std::string build;        // without the leading "+"

    [[nodiscard]] std::string to_string() const;
};

// Strict parse: no leading zeros in numbers, no empty identifiers, nothing around the text.
Result<SemVer> parse_semver(std::string_view text);

}  // namespace qv::host
