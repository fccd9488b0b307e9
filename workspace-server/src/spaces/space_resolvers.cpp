// Spaces: the viewer's sidebar list, creating, editing, leaving and reordering spaces, and the
// space's live updates. Every operation names a space of the viewer's current team that the
// viewer is a member of; the personal space keeps its one member.
#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "accounts/session_events.h"
#include "spaces/access.h"
#include "spaces/registration.h"
#include "spaces/publish.h"
#include "spaces/records.h"
#include "spaces/space_members.h"
#include "spaces/space_writes.h"
#include "spaces/support.h"

namespace qv::spaces {
namespace {
using graphql::FieldValue;
using graphql::ResolveParams;

constexpr const char* kBlankName = "Enter a space name";

// A new space's colour when the client sends none.
std::string palette_colour() {
    static constexpr std::array<const char*, 7> kPalette{"#FB8C72", "#34D7F8", "#D867C7", "#FBD067",
                                                         "#47A1ED", "#4ED297", "#D5E1E4"};
    // One generator per thread, seeded on its first use, since a shared one would need a lock.
    thread_local std::mt19937 pick{std::random_device{}()};
    // The distribution includes both ends, so the seven colours need the range 0 to 6.
    return kPalette[std::uniform_int_distribution<std::size_t>(0, kPalette.size() - 1)(pick)];
}

// Reads the space again after a change, so the answer shows what was stored. The record is moved
// because nothing else uses it.
FieldValue space_answer(storage::Database& db, const std::string& space_id, const std::string& viewer) {
    auto record = space_record(db, space_id);
    return record ? FieldValue::own(fit_to_viewer(std::move(*record), viewer)) : internal_error();
}

// `type` names what a space is for: nothing for a working space, "template" for a template's.
std::optional<bool> template_type(const ResolveParams& p) {
    // There are three outcomes: no type or "" gives false, "template" gives true, and other text
    // such as "board" gives nullopt. Callers must test for a value first and only then read it, as
    // an optional holding false still counts as present.
    if (!has_arg(p, "type")) return false;
    std::string type = arg_text(p, "type");
    if (type.empty()) return false;
    if (type == "template") return true;
    return std::nullopt;
}

// Collects the ids first and then builds one record per space, each fitted to the caller.
FieldValue get_projects(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    const std::string& team = caller.team();
    std::vector<FieldValue> spaces;
    // A caller without a current team gets an empty list, not an error.
    if (team.empty()) return FieldValue::list(std::move(spaces));
    // Without COALESCE a null type would make the comparison null and drop every working space. A
    // personal space is listed for its author only. The first sort key is 0 for placed spaces and
    // 1 for unplaced ones, so positions 2, 0 and -1 come out as -1, 2, 0.
    auto q = db.prepare(
        "SELECT p.id FROM projects p JOIN project_members pm ON pm.project_id = p.id AND pm.user_id = ?1 "
        "WHERE p.team_id = ?2 AND p.deleted_at IS NULL AND COALESCE(p.type, '') <> 'template' "
        "AND (p.is_personal = 0 OR p.author_id = ?1) "
        // The sidebar's order: placed spaces by position, then unplaced ones, the personal first.
        "ORDER BY pm.position = 0, pm.position, p.is_personal DESC, p.created_at, p.id");
    if (!q) return internal_error();
    q->bind(1, me).bind(2, team);
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    for (const auto& id : ids) {
        // A space whose record cannot be read is left out and the rest of the list still goes
        // back.
        if (auto record = space_record(db, id)) spaces.push_back(FieldValue::own(fit_to_viewer(std::move(*record), me)));
    }
    return FieldValue::list(std::move(spaces));
}

// Checks every argument before the transaction opens, so a refused request writes nothing.
FieldValue set_project(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    const std::string& team = caller.team();
    if (team.empty()) return not_allowed();
    SpaceDraft draft;
    draft.team_id = team;
    draft.author_id = me;
    draft.name = trimmed(arg_text(p, "name"));
    if (draft.name.empty()) return FieldValue::error(kBlankName);
    auto is_template = template_type(p);
    if (!is_template) return FieldValue::error("Unknown space type");
    draft.is_template = *is_template;
    draft.description = arg_text(p, "description");
    draft.logo = arg_text(p, "logo");
    // An empty colour counts as none sent.
    draft.color = has_arg(p, "color") && !arg_text(p, "color").empty() ? arg_text(p, "color") : palette_colour();
    auto named = named_members(db, p, team, "users", "newusers");
    if (!named) return FieldValue::error(named.error());
    if (named->ids) draft.members = *named->ids;
    // Someone named both by id and by address is in the list twice at this point.
    draft.members.insert(draft.members.end(), named->by_email.begin(), named->by_email.end());
    // Set inside the transaction and read only after it has succeeded.
    std::string id;
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        auto created = create_space(tx, draft);
        if (!created) return Error{created.error()};
        id = *created;
        return ok_status();
    });
    if (!status) return internal_error();
    // Sends nothing for a new template, as publish_space_to drops those.
    publish_space(bus(p), db, id);
    return space_answer(db, id, me);
}

// The edits ediProject and ediProjectBasic share: texts of the space and its member list.
struct SpaceEdit {
    // The column names are joined into the SQL text, so they must stay fixed literals from this
    // code and never come from the client.
    std::vector<std::pair<const char*, std::string>> columns;  // column, value ("" clears)
    // Without a value the membership is left alone; an empty list never gets this far.
    std::optional<std::vector<std::string>> members;           // the whole new member list
    std::vector<std::string> added;
};

// Works in three stages: check everything, write texts and members in one transaction, then
// publish. `emails_arg` names the argument that holds the addresses, and `with_type` lets the
// caller change what the space is for.
FieldValue edit_space(const ResolveParams& p, const char* emails_arg, bool with_type) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    std::string id = arg_text(p, "id");
    auto space = usable_space(db, me, id);
    if (!space || (!space->is_template && !is_space_member(db, id, me))) return not_allowed();

    SpaceEdit edit;
    if (has_arg(p, "name")) {
        std::string name = trimmed(arg_text(p, "name"));
        if (name.empty()) return FieldValue::error(kBlankName);
        edit.columns.emplace_back("name", name);
    }
    for (const char* column : {"description", "logo", "color"}) {
        // An argument sent empty clears the column, and one not sent leaves it as it is.
        if (has_arg(p, column)) edit.columns.emplace_back(column, arg_text(p, column));
    }
    if (with_type && has_arg(p, "type")) {
        auto is_template = template_type(p);
        if (!is_template) return FieldValue::error("Unknown space type");
        // The empty text is stored as null, which makes the space a working space again.
        edit.columns.emplace_back("type", *is_template ? "template" : "");
    }
    auto named = named_members(db, p, space->team_id, "users", emails_arg);
    if (!named) return FieldValue::error(named.error());
    // Read ahead of the transaction; it serves both as the base for additions and as the list that
    // removals are worked out from.
    std::vector<std::string> before = space_members(db, id);
    if (named->ids || !named->by_email.empty()) {
        // Ids replace the list, while addresses alone extend it. With members a and b, the address
        // of c gives a, b, c; ids of a plus the address of c give a, c, and b is removed.
        std::vector<std::string> after = named->ids ? *named->ids : before;
        for (const auto& m : named->by_email) {
            if (std::find(after.begin(), after.end(), m) == after.end()) after.push_back(m);
        }
        // Reached when the request sends an empty id list and no usable address.
        if (after.empty()) return FieldValue::error("A space needs at least one member");
        // A personal space accepts no list but the one holding its author alone.
        bool only_owner = after.size() == 1 && after.front() == space->author_id;
        if (space->personal && !only_owner) return not_allowed();
        edit.members = after;
    }

    bool withdrawn = false;  // a working space turned into a template's
    for (const auto& [column, value] : edit.columns) {
        // Stays false for a space that was a template already, since its members have nothing to
        // drop.
        if (std::string_view(column) == "type") withdrawn = !space->is_template && value == "template";
    }
    std::vector<std::string> removed;
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        for (const auto& [column, value] : edit.columns) {
            // A column name cannot be bound, so it is joined in. NULLIF stores "" as null; the
            // name never arrives empty because it was checked above.
            auto update = tx.prepare(std::string("UPDATE projects SET ") + column + " = NULLIF(?2, ''), updated_at = " +
                                     kNow + " WHERE id = ?1");
            if (!update) return Error{update.error()};
            if (auto s = update->bind(1, id).bind(2, value).run(); !s) return s;
        }
        if (!edit.members) return ok_status();
        for (const auto& m : before) {
            // Whoever is also in the new list stays; the others are removed before additions are
            // made.
            if (std::find(edit.members->begin(), edit.members->end(), m) != edit.members->end()) continue;
            if (auto s = remove_space_member(tx, id, m); !s) return s;
            removed.push_back(m);
        }
        for (const auto& m : *edit.members) {
            // Runs for members who stay as well as for new ones.
            if (auto s = add_space_member(tx, id, space->team_id, m); !s) return s;
        }
        return ok_status();
    });
    if (!status) return internal_error();
    // Sent after the commit, so nobody is told of a removal that was rolled back.
    for (const auto& m : removed) accounts::publish_space_left(bus(p), m, id);
    // Has to be its own event, because the publish_space call below sends nothing once the space
    // is a template.
    if (withdrawn) publish_space_withdrawn(bus(p), db, id, removed);
    publish_space(bus(p), db, id, removed);
    // A caller who has just taken themselves off the list still gets the record, with position 0
    // and no read mark.
    return space_answer(db, id, me);
}

FieldValue edi_project(const ResolveParams& p) { return edit_space(p, "newusers", true); }
// A type sent to this mutation is ignored.
FieldValue edi_project_basic(const ResolveParams& p) { return edit_space(p, "employees", false); }

// The caller leaves the space; it is marked deleted only when nobody is left in it.
FieldValue del_project(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    std::string id = arg_text(p, "project");
    auto space = usable_space(db, me, id);
    // usable_space also lets team members use a template they have not joined, so membership is
    // tested separately here.
    if (!space || !is_space_member(db, id, me)) return not_allowed();
    if (space->personal) return FieldValue::error("You cannot leave your personal space");
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        if (auto s = remove_space_member(tx, id, me); !s) return s;
        // Looked up in the same transaction as the removal, so the caller no longer counts. With
        // members a and b, a leaving finds b and the space lives on; when b leaves too, no row is
        // found and it is marked deleted by b.
        auto left = tx.prepare("SELECT 1 FROM project_members WHERE project_id = ?1");
        if (!left) return Error{left.error()};
        if (left->bind(1, id).step()) return ok_status();
        // The last member to leave is the only one who may bring the space back.
        auto remove = tx.prepare(std::string("UPDATE projects SET deleted_at = ") + kNow + ", updated_at = " + kNow +
                                 ", deleted_by = ?2 WHERE id = ?1");
        if (!remove) return Error{remove.error()};
        return remove->bind(1, id).bind(2, me).run();
    });
    if (!status) return internal_error();
    accounts::publish_space_left(bus(p), me, id);
    // The caller is no longer among the members, so they are added by hand to receive the update.
    publish_space(bus(p), db, id, {me});
    return space_answer(db, id, me);
}

// Stores the position on the caller's own membership row, so other members' order does not change.
FieldValue update_space_position(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    std::string id = arg_text(p, "project");
    auto space = usable_space(db, me, id);
    // A template can be usable without a membership row, and then there would be no row to hold
    // the position.
    if (!space || !is_space_member(db, id, me)) return not_allowed();
    auto position_arg = p.args.find("position");
    if (position_arg == p.args.end() || !position_arg->is_number()) return FieldValue::error("Invalid position");
    // Zero is accepted, and getProjects sorts it among the unplaced spaces.
    double position = position_arg->get<double>();
    // Infinity and NaN are refused because they have no usable place in the sidebar's order.
    if (!std::isfinite(position)) return FieldValue::error("Invalid position");
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        auto update = tx.prepare("UPDATE project_members SET position = ?3 WHERE project_id = ?1 AND user_id = ?2");
        if (!update) return Error{update.error()};
        return update->bind(1, id).bind(2, me).bind(3, position).run();
    });
    if (!status) return internal_error();
    // The order is the viewer's own: only their other windows hear of it.
    publish_space_to(bus(p), db, id, {me});
    return FieldValue::own(true);
}

FieldValue sub_project(const ResolveParams& p) {
    // The viewer is tested first because the later checks read through it. The event must also not
    // be a template's, and must name this user in the team they are signed into.
    if (!p.viewer() || is_template_space(p.parent) || !addressed_to(p.parent, p.viewer()->user_id, p.viewer()->team_id)) {
        return FieldValue::skip();
    }
    // Each viewer gets a fitted copy and the event itself is left whole.
    return FieldValue::own(fit_to_viewer(p.parent, p.viewer()->user_id));
}

}  // namespace

Status register_space_core_resolvers(graphql::Resolvers& r) {
    // Building the list makes all the registrations before the loop looks at one, so a failure
    // does not stop the later ones; the first in order is returned.
    for (auto s : {r.query("getProjects", get_projects), r.mutation("setProject", set_project),
                   r.mutation("ediProject", edi_project), r.mutation("ediProjectBasic", edi_project_basic),
                   r.mutation("delProject", del_project), r.mutation("updateSpacePosition", update_space_position),
                   r.subscription("subProject", sub_project)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::spaces
