#pragma once
// The account operations that check a secret or send mail: a request may carry at most one of
// them, so a single document cannot multiply the cost of a password check or the guesses at a
// code (thirty aliased sign-ins in one request used to run thirty Argon2 checks in a row).
//
// Threading: pure functions.

#include <cstddef>
#include <string_view>
#include <vector>

namespace qv::accounts {

inline constexpr const char* kOneAuthenticationOperation =
    "A request may contain at most one sign-in, sign-up, verification or password operation.";

bool is_authentication_field(std::string_view root_field);
// How many of `root_fields` are authentication operations.
std::size_t authentication_fields(const std::vector<std::string_view>& root_fields);

}  // namespace qv::accounts
