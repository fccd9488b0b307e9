#include "accounts/session_standing.h"

namespace qv::accounts {

Standing session_standing(storage::Database& db, const std::string& session_id, const std::string& user_id,
                          const std::string& team_id) {
    // A token without a team (an account that has none yet) asks nothing of memberships.
    auto q = db.prepare(
        "SELECT ?3 = '' OR EXISTS (SELECT 1 FROM team_members m JOIN teams t ON t.id = m.team_id "
        "WHERE m.team_id = ?3 AND m.user_id = ?2 AND m.active = 1 AND t.deleted_at IS NULL) "
        "FROM session_families f WHERE f.id = ?1 AND f.user_id = ?2 AND f.revoked_at IS NULL");
    // Unreadable counts as over: a session is never kept alive by a failing store.
    if (!q || !q->bind(1, session_id).bind(2, user_id).bind(3, team_id).step()) return Standing::ended;
    return q->integer(0) != 0 ? Standing::live : Standing::lost_access;
}

}  // namespace qv::accounts
