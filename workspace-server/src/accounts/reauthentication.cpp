/*
 * Spends one sign-in attempt, verifies the password, and gives the attempt back unless the
 * password turned out wrong.
 */
#include "accounts/reauthentication.h"

#include "accounts/auth_throttle.h"
#include "accounts/names.h"
#include "accounts/password_work.h"
#include "accounts/resolver_support.h"

namespace qv::accounts {

std::optional<graphql::FieldValue> check_current_password(const graphql::ResolveParams& p, const UserRow& user,
                                                          const std::string& given) {
    if (user.password_hash.empty()) return std::nullopt;
    if (given.empty()) return graphql::FieldValue::error(kCurrentPasswordRequired);
    const std::string client = client_of(p);
    auto& throttle = service(p).throttle();
    // Same kind and same stored address as login uses, so guesses made from an open session and at
    // the sign-in form are counted together.
    auto admission = throttle.admit(AuthThrottle::Kind::sign_in, user.email, client);
    if (!admission.admitted) return too_many_attempts(p, admission.retry_after_seconds);
    auto matches = service(p).passwords().verify(user.password_hash, given);
    if (!matches) {
        // No verdict was reached, so nothing was guessed and the attempt is returned; busy workers
        // ask for a one-second wait.
        throttle.refund(AuthThrottle::Kind::sign_in, user.email, client);
        return matches.error() == kPasswordWorkBusy ? too_many_attempts(p, 1) : internal_error();
    }
    if (!*matches) return graphql::FieldValue::error(kInvalidPassword);
    throttle.refund(AuthThrottle::Kind::sign_in, user.email, client);
    return std::nullopt;
}

}  // namespace qv::accounts
