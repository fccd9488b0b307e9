/*
 * Turns a request's viewer into a user id plus a store connection, or into the refusal to answer
 * with; the team is queried later, on demand.
 */
#include "accounts/caller.h"

#include "accounts/resolver_support.h"

namespace qv::accounts {

Caller Caller::of(const graphql::ResolveParams& p, storage::Store& store) {
    Caller caller;
    if (!p.viewer()) {
        caller.refusal_ = no_session(p);
        return caller;
    }
    auto db = store.connection();
    if (!db) {
        caller.refusal_ = internal_error();
        return caller;
    }
    caller.id_ = p.viewer()->user_id;
    caller.db_ = *db;
    return caller;
}

const std::string& Caller::team() {
    if (!team_) {
        // Needs db_, so call it only on a Caller that tests true. A failed query and a missing row
        // both cache an empty string, so neither is retried.
        auto q = db_->prepare(
            "SELECT u.team_id FROM users u "
            "JOIN team_members m ON m.team_id = u.team_id AND m.user_id = u.id AND m.active = 1 "
            "JOIN teams t ON t.id = u.team_id AND t.deleted_at IS NULL "
            "WHERE u.id = ?1 AND u.deleted_at IS NULL");
        team_ = q && q->bind(1, id_).step() ? q->text(0) : std::string();
    }
    return *team_;
}

}  // namespace qv::accounts
