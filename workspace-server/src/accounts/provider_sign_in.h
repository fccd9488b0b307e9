#pragma once
// Signing in a person an identity provider has vouched for, and honouring the invitation a
// sign-in carries (the space to join, the inviting user, an account made in advance). Shared
// by loginGoogle / loginApple and the browser's redirect flow, so both grant exactly the same.
//
// Invitations grant nothing by themselves: a space is joined, and a team entered, only where
// the person is already a member of its team or has an open invitation to it (their address
// was invited), which following the invitation then accepts.
// Threading: each call uses the Database it is given, inside the caller's transaction.

#include <string>

#include <nlohmann/json.hpp>

#include "accounts/identity_provider.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::accounts {

struct Invitation {
    std::string project;  // a space to join
    std::string invited;  // the user who sent the invitation
    std::string updated;  // the single-use token of an account made in advance
};

// The invitation fields of a GraphQL argument object or of a sign-in state. Missing, non-text
// and "undefined" values are left empty.
Invitation invitation_from(const nlohmann::json& fields);

struct ProviderSignIn {
    std::string user_id;
    bool is_new = false;        // the account was not in use before this sign-in
    std::string joined_space;  // the space joined through the invitation, if any
};

// The account of the proven address: found, or made (verified, with a team). A password that
// was set on the address before anyone proved owning it is dropped, and links to complete an
// account made in advance are retired, since the provider has now done both.
Result<ProviderSignIn> provider_sign_in(storage::Database& db, const ProviderIdentity& identity, const Invitation& invitation);

// Makes the invitation's team the user's current team and joins its space, where allowed;
// returns the joined space's id (empty when none). Anything not allowed is passed over.
Result<std::string> honour_invitation(storage::Database& db, const std::string& user_id, const Invitation& invitation);

inline constexpr const char* kInvitationMismatch = "Email does not match the invitation";
inline constexpr const char* kStandInRefused =
    "This account signs in with its password or another provider; the local sign-in page cannot open it";

}  // namespace qv::accounts
