#include "collab/room_access.h"

#include "accounts/access_token.h"

namespace qv::collab {
namespace {

struct RecordScope {
    std::string team_id;
    std::string project_id;  // empty: the whole team
    bool deleted = false;
};

std::optional<RecordScope> task_scope(storage::Database& db, std::string_view id) {
    auto q = db.prepare(
        "SELECT p.team_id, t.project_id, t.deleted_at IS NOT NULL OR p.deleted_at IS NOT NULL "
        "FROM tasks t JOIN projects p ON p.id = t.project_id WHERE t.id = ?1");
    if (!q || !q->bind(1, id).step()) {
        return std::nullopt;
    }
    return RecordScope{q->text(0), q->text(1), q->integer(2) != 0};
}

std::optional<RecordScope> doc_scope(storage::Database& db, std::string_view id) {
    auto q = db.prepare(
        "SELECT d.team_id, COALESCE(d.project_id, ''), d.deleted_at IS NOT NULL OR COALESCE(p.deleted_at, '') <> '' "
        "FROM docs d LEFT JOIN projects p ON p.id = d.project_id WHERE d.id = ?1");
    if (!q || !q->bind(1, id).step()) {
        return std::nullopt;
    }
    return RecordScope{q->text(0), q->text(1), q->integer(2) != 0};
}

bool active_team_member(storage::Database& db, const std::string& team_id, const std::string& user_id) {
    auto q = db.prepare(
        "SELECT 1 FROM team_members m JOIN teams t ON t.id = m.team_id "
        "WHERE m.team_id = ?1 AND m.user_id = ?2 AND m.active = 1 AND t.deleted_at IS NULL");
    return q && q->bind(1, team_id).bind(2, user_id).step();
}

// Invited members who have not joined (is_auth = 0) are not members yet.
bool space_member(storage::Database& db, const std::string& project_id, const std::string& user_id) {
    auto q = db.prepare("SELECT 1 FROM project_members WHERE project_id = ?1 AND user_id = ?2 AND is_auth = 1");
    return q && q->bind(1, project_id).bind(2, user_id).step();
}

}  // namespace

std::optional<RoomKind> record_kind(storage::Database& db, std::string_view room) {
    if (room == kTempRoom) {
        return RoomKind::temp;
    }
    if (task_scope(db, room)) {
        return RoomKind::task;
    }
    if (doc_scope(db, room)) {
        return RoomKind::doc;
    }
    return std::nullopt;
}

AccessDecision authorize_room(storage::Database& db, std::string_view session_key, std::string_view token,
                              std::string_view room, std::int64_t now) {
    AccessDecision decision;
    auto checked = accounts::check_access_token(session_key, token, now);
    if (checked.check != accounts::TokenCheck::valid) {
        return decision;
    }
    decision.user_id = checked.claims.user_id;
    decision.team_id = checked.claims.team_id;
    if (!valid_room_name(room)) {
        decision.access = Access::not_found;
        return decision;
    }
    if (!active_team_member(db, decision.team_id, decision.user_id)) {
        decision.access = Access::forbidden;
        return decision;
    }
    if (room == kTempRoom) {
        decision.kind = RoomKind::temp;
        decision.access = Access::granted;
        return decision;
    }
    std::optional<RecordScope> scope = task_scope(db, room);
    decision.kind = RoomKind::task;
    if (!scope) {
        scope = doc_scope(db, room);
        decision.kind = RoomKind::doc;
    }
    if (!scope || scope->deleted) {
        decision.access = Access::not_found;
        return decision;
    }
    bool allowed = scope->team_id == decision.team_id &&
                   (scope->project_id.empty() || space_member(db, scope->project_id, decision.user_id));
    decision.access = allowed ? Access::granted : Access::forbidden;
    return decision;
}

std::string_view access_name(Access access) {
    switch (access) {
        case Access::granted: return "granted";
        case Access::unauthenticated: return "unauthenticated";
        case Access::forbidden: return "forbidden";
        case Access::not_found: return "not_found";
    }
    return "unauthenticated";
}

}  // namespace qv::collab
