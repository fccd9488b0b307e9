#pragma once
// What the account resolvers share: their service, the request's HTTP side, and the answers
// for a request without a usable session.

#include "accounts/accounts.h"
#include "accounts/http_exchange.h"
#include "accounts/names.h"
#include "accounts/request_origin.h"
#include "graphql/resolvers.h"

namespace qv::accounts {

inline Accounts& service(const graphql::ResolveParams& p) { return *p.service<Accounts>(); }
inline HttpExchange* exchange(const graphql::ResolveParams& p) { return p.service<HttpExchange>(); }

// "Token expired or invalid" when a token was presented and does not hold (the client renews
// the session), else "No access token" with the `user` cookie expired (the client signs in).
inline graphql::FieldValue no_session(const graphql::ResolveParams& p) {
    auto* ex = exchange(p);
    if (ex != nullptr && ex->presented == PresentedSession::rejected) {
        return graphql::FieldValue::error(kTokenExpired);
    }
    service(p).clear_user_cookie(ex);
    return graphql::FieldValue::error(kNoAccessToken);
}

inline RequestOrigin* origin(const graphql::ResolveParams& p) { return p.service<RequestOrigin>(); }
inline std::string client_of(const graphql::ResolveParams& p) {
    const auto* o = origin(p);
    return o != nullptr ? o->client_address : std::string();
}
// A throttled operation: the transport answers 429 and asks the client to wait `seconds`.
inline graphql::FieldValue too_many_attempts(const graphql::ResolveParams& p, std::int64_t seconds) {
    if (auto* o = origin(p); o != nullptr && o->retry_after_seconds < seconds) o->retry_after_seconds = seconds;
    return graphql::FieldValue::error(kTooManyAttempts);
}

inline graphql::FieldValue internal_error() { return graphql::FieldValue::error("Internal error"); }
inline graphql::FieldValue not_allowed() { return graphql::FieldValue::error(kNotAllowed); }

inline std::string arg_text(const graphql::ResolveParams& p, const char* name) {
    auto it = p.args.find(name);
    return it != p.args.end() && it->is_string() ? it->get<std::string>() : std::string();
}
inline bool has_arg(const graphql::ResolveParams& p, const char* name) {
    auto it = p.args.find(name);
    return it != p.args.end() && !it->is_null();
}

// Registration of each group of root fields; each returns the first failure.
Status register_session_resolvers(graphql::Resolvers& resolvers);
Status register_user_resolvers(graphql::Resolvers& resolvers);
Status register_team_resolvers(graphql::Resolvers& resolvers);

}  // namespace qv::accounts
