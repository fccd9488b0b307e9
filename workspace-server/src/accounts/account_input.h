#pragma once
// Checks of what people type into account forms. Threading: pure functions.

#include <string>
#include <string_view>

namespace qv::accounts {

// Trimmed and in lower case: addresses are compared without regard to case.
std::string normalize_email(std::string_view email);
// A local part, one "@" and a dotted domain, without white space or control characters.
bool valid_email(std::string_view email);
inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr const char* kPasswordTooShort = "Password must have at least 8 characters";
// A DNS label: 1 to 63 of a-z, 0-9 and "-", not starting or ending with "-".
bool valid_dns_label(std::string_view label);
// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF): what JSON,
// and so every token and record, can carry.
bool valid_utf8(std::string_view text);

}  // namespace qv::accounts
