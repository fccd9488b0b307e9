/*
 * Decides whether the holder of a token may open a room, and turns room names into the records
 * behind them. authorize_room checks the token and its session, then the name, then team
 * membership, and only then looks up the record; the first check that fails settles the answer.
 * Both public lookups go through resolve, which reports deleted records too and leaves each caller
 * to judge them. The SQL helpers read through the caller's connection, and the code keeps no state
 * between calls.
 */
#include "collab/room_access.h"

#include "accounts/access_token.h"
#include "accounts/session_standing.h"
#include "util/log.h"

namespace qv::collab {
namespace {

struct RecordScope {
    std::string team_id;
    std::string project_id;  // empty: the whole team
    bool deleted = false;
};

// The inner join makes a task without a matching project row count as unknown. A task is reported
// as deleted when either it or its project is, so deleting a project closes the rooms of its
// tasks.
std::optional<RecordScope> task_scope(storage::Database& db, std::string_view id) {
    auto q = db.prepare(
        "SELECT p.team_id, t.project_id, t.deleted_at IS NOT NULL OR p.deleted_at IS NOT NULL "
        "FROM tasks t JOIN projects p ON p.id = t.project_id WHERE t.id = ?1");
    if (!q || !q->bind(1, id).step()) {
        return std::nullopt;
    }
    return RecordScope{q->text(0), q->text(1), q->integer(2) != 0};
}

// The left join keeps documents that belong to no project: their project_id becomes the empty
// string, which authorize_room reads as the whole team, and the missing project's deleted_at is
// NULL, which COALESCE turns into not deleted.
std::optional<RecordScope> doc_scope(storage::Database& db, std::string_view id) {
    auto q = db.prepare(
        "SELECT d.team_id, COALESCE(d.project_id, ''), d.deleted_at IS NOT NULL OR COALESCE(p.deleted_at, '') <> '' "
        "FROM docs d LEFT JOIN projects p ON p.id = d.project_id WHERE d.id = ?1");
    if (!q || !q->bind(1, id).step()) {
        return std::nullopt;
    }
    return RecordScope{q->text(0), q->text(1), q->integer(2) != 0};
}

std::optional<RecordScope> scope_of(storage::Database& db, const RecordRoom& room) {
    return room.kind == RoomKind::task ? task_scope(db, room.id) : doc_scope(db, room.id);
}

struct Resolved {
    RecordRoom room;
    RecordScope scope;
};

std::optional<Resolved> resolve(storage::Database& db, const RoomName& name) {
    // A bare id has no kind, and an empty optional never equals temp, so it passes this test and
    // reaches the double lookup below.
    if (name.kind == RoomKind::temp) {
        return std::nullopt;
    }
    if (name.kind) {
        RecordRoom room{*name.kind, name.id};
        auto scope = scope_of(db, room);
        if (!scope) {
            return std::nullopt;
        }
        return Resolved{std::move(room), std::move(*scope)};
    }
    // Both tables are always asked, and deleted records count as holders: if a deleted task and a
    // live document share the id abc, the bare name abc is ambiguous, while doc:abc still finds
    // the document.
    auto task = task_scope(db, name.id);
    auto doc = doc_scope(db, name.id);
    if (task && doc) {
        log::warn("collab.ambiguous_room", {{"room", name.id}});
        return std::nullopt;
    }
    if (task) {
        return Resolved{{RoomKind::task, name.id}, std::move(*task)};
    }
    if (doc) {
        return Resolved{{RoomKind::doc, name.id}, std::move(*doc)};
    }
    return std::nullopt;
}

// A failed prepare gives false just as a missing row does, so a database error refuses access
// instead of granting it.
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

std::optional<RecordRoom> resolve_room(storage::Database& db, std::string_view room) {
    auto name = parse_room_name(room);
    if (!name) {
        return std::nullopt;
    }
    auto resolved = resolve(db, *name);
    if (!resolved) {
        return std::nullopt;
    }
    return resolved->room;
}

AccessDecision authorize_room(storage::Database& db, std::string_view session_key, std::string_view token,
                              std::string_view room, std::int64_t now, bool recheck) {
    AccessDecision decision;
    auto checked = accounts::check_access_token(session_key, token, now);
    // An expired token is accepted only on a recheck; a token with any other failed check is
    // refused either way. The session must still stand in both cases, so ending it cuts off a
    // connection that was admitted earlier.
    bool signed_by_us = checked.check == accounts::TokenCheck::valid || (recheck && checked.check == accounts::TokenCheck::expired);
    if (!signed_by_us || accounts::session_standing(db, checked.claims.session_id, checked.claims.user_id,
                                                    checked.claims.team_id) == accounts::Standing::ended) {
        return decision;
    }
    decision.user_id = checked.claims.user_id;
    decision.team_id = checked.claims.team_id;
    auto name = parse_room_name(room);
    if (!name) {
        decision.access = Access::not_found;
        return decision;
    }
    if (!active_team_member(db, decision.team_id, decision.user_id)) {
        decision.access = Access::forbidden;
        return decision;
    }
    // This comes after the membership check, so even the draft room needs an active membership in
    // a team that is not deleted. No record is looked up for it.
    if (name->kind == RoomKind::temp) {
        decision.kind = RoomKind::temp;
        decision.room = std::string(kTempRoom);
        decision.access = Access::granted;
        return decision;
    }
    auto resolved = resolve(db, *name);
    if (!resolved || resolved->scope.deleted) {
        decision.access = Access::not_found;
        return decision;
    }
    const RecordScope& scope = resolved->scope;
    // With an empty project_id the matching team is enough; otherwise a joined space membership is
    // needed as well. Kind and room are filled in only on success, so a refused decision keeps the
    // default kind temp, which means nothing there.
    bool allowed = scope.team_id == decision.team_id &&
                   (scope.project_id.empty() || space_member(db, scope.project_id, decision.user_id));
    decision.access = allowed ? Access::granted : Access::forbidden;
    if (allowed) {
        decision.kind = resolved->room.kind;
        decision.room = room_key(resolved->room);
    }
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
