/*
 * Matches root field names against a fixed list by exact, case-sensitive comparison, and counts
 * the matches in a request.
 */
#include "accounts/auth_operations.h"

#include <algorithm>
#include <array>

namespace qv::accounts {

bool is_authentication_field(std::string_view root_field) {
    static constexpr std::array<std::string_view, 10> kFields{
        "login",         "loginGoogle",    "loginApple",  "setUserBasic",  "ediUserBasic",
        "updatePassword", "forgotPassword", "resendEmail", "verifyAccount", "verifyAccountCode"};
    return std::find(kFields.begin(), kFields.end(), root_field) != kFields.end();
}

std::size_t authentication_fields(const std::vector<std::string_view>& root_fields) {
    // Repeated names count each time: two aliased `login` fields and one unlisted field give 2.
    return static_cast<std::size_t>(std::count_if(root_fields.begin(), root_fields.end(), is_authentication_field));
}

}  // namespace qv::accounts
