#pragma once
// A change that an open session alone must not make (a new password, removing the account)
// asks for the account's password again. The check is counted like a sign-in, so a session
// left open on someone else's screen cannot be used to guess the password either.
// Threading: as the resolver that calls it (the password check runs on the password workers).

#include <optional>
#include <string>

#include "accounts/records.h"
#include "graphql/context.h"
#include "graphql/field_value.h"

namespace qv::accounts {

inline constexpr const char* kCurrentPasswordRequired = "Current password is required";

// Nothing when `given` is the account's password, or when the account has no password (it
// signs in through a provider); otherwise the error to answer.
std::optional<graphql::FieldValue> check_current_password(const graphql::ResolveParams& p, const UserRow& user,
                                                          const std::string& given);

}  // namespace qv::accounts
