// Joining a space through its invitation link, the name and picture the invitation page shows
// before sign-in, and a member's permission in a space.
#include <array>

#include "spaces/access.h"
#include "spaces/publish.h"
#include "spaces/records.h"
#include "spaces/registration.h"
#include "spaces/space_writes.h"
#include "spaces/support.h"

namespace qv::spaces {
namespace {
using graphql::FieldValue;
using graphql::ResolveParams;

constexpr std::array<const char*, 3> kPermissions{"admin", "member", "guest"};

// A space others can be invited to: alive, a working space, and nobody's personal space.
std::optional<SpaceRow> invitable_space(storage::Database& db, const std::string& space_id) {
    auto space = find_space(db, space_id);
    if (!space || space->deleted || space->personal || space->is_template) return std::nullopt;
    return space;
}

// Needs no session: the invitation page shows it to people who have not signed in. Only a
// space someone could be invited to is shown, and only its name and picture.
FieldValue get_project_basic(const ResolveParams& p) {
    auto db = store(p).connection();
    if (!db) return internal_error();
    auto space = invitable_space(**db, arg_text(p, "id"));
    if (!space) return FieldValue::error("Space not found");
    auto q = (*db)->prepare("SELECT id, name, logo, color FROM projects WHERE id = ?1");
    if (!q || !q->bind(1, space->id).step()) return internal_error();
    return FieldValue::own({{"__typename", "ProjectBasic"},
                            {"id", q->text(0)},
                            {"name", q->text(1)},
                            {"logo", q->is_null(2) ? nlohmann::json() : nlohmann::json(q->text(2))},
                            {"color", q->is_null(3) ? nlohmann::json() : nlohmann::json(q->text(3))}});
}

// The link is shared inside a team: an active member of the space's team joins it (or accepts
// a pending invitation to it); nobody joins a space of a team they are not in.
FieldValue join_project(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    auto space = invitable_space(db, arg_text(p, "project"));
    if (!space || space->team_id != caller.team()) return not_allowed();
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        if (auto s = add_space_member(tx, space->id, space->team_id, me); !s) return s;
        auto accept = tx.prepare("UPDATE project_members SET is_auth = 1 WHERE project_id = ?1 AND user_id = ?2");
        if (!accept) return Error{accept.error()};
        return accept->bind(1, space->id).bind(2, me).run();
    });
    if (!status) return internal_error();
    publish_space(bus(p), db, space->id);
    auto record = space_record(db, space->id);
    return record ? FieldValue::own(fit_to_viewer(*record, me)) : internal_error();
}

std::string permission_of(storage::Database& db, const std::string& space_id, const std::string& user_id) {
    auto q = db.prepare("SELECT permission FROM project_members WHERE project_id = ?1 AND user_id = ?2");
    return q && q->bind(1, space_id).bind(2, user_id).step() ? q->text(0) : std::string();
}

// The space's author and its admins set the permission of another member.
FieldValue set_permission(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    auto space = usable_space(db, me, arg_text(p, "project"));
    if (!space || space->personal || !is_space_member(db, space->id, me)) return not_allowed();
    if (space->author_id != me && permission_of(db, space->id, me) != "admin") return not_allowed();
    std::string user = arg_text(p, "user");
    if (!is_space_member(db, space->id, user)) return not_allowed();
    std::string permission = arg_text(p, "permission");
    bool known = false;
    for (const char* k : kPermissions) known = known || permission == k;
    if (!known) return FieldValue::error("Unknown permission");
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        auto update = tx.prepare("UPDATE project_members SET permission = ?3 WHERE project_id = ?1 AND user_id = ?2");
        if (!update) return Error{update.error()};
        return update->bind(1, space->id).bind(2, user).bind(3, permission).run();
    });
    if (!status) return internal_error();
    publish_space(bus(p), db, space->id);
    auto record = space_record(db, space->id);
    return record ? FieldValue::own(fit_to_viewer(*record, me)) : internal_error();
}

}  // namespace

Status register_invitation_resolvers(graphql::Resolvers& r) {
    for (auto s : {r.query("getProjectBasic", get_project_basic), r.mutation("joinProject", join_project),
                   r.mutation("setPermission", set_permission)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::spaces
