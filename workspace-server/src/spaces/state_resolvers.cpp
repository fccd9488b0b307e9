// Board states of a space: read in position order, created, renamed, recoloured, moved and
// deleted. A space always keeps one state, and the tasks of a deleted state move to the
// space's first state so that no task drops off every board.
#include "spaces/access.h"
#include "spaces/publish.h"
#include "spaces/records.h"
#include "spaces/registration.h"
#include "spaces/space_writes.h"
#include "spaces/support.h"
#include "spaces/touched_tasks.h"

namespace qv::spaces {
namespace {
using graphql::FieldValue;
using graphql::ResolveParams;

constexpr const char* kBlankState = "State name cannot be empty";

// A value of another type, such as "3" or 2.5, reads as absent, so callers treat it like an
// argument that was not sent.
std::optional<std::int64_t> arg_int(const ResolveParams& p, const char* name) {
    auto it = p.args.find(name);
    if (it == p.args.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

// The live state's space when the viewer may change it.
std::optional<SpaceRow> state_space(storage::Database& db, const std::string& user_id, const std::string& state_id) {
    // An unknown state, a deleted one and a space the viewer may not use all give nullopt, so the
    // callers answer them alike.
    auto q = db.prepare("SELECT project_id FROM states WHERE id = ?1 AND deleted_at IS NULL");
    if (!q || !q->bind(1, state_id).step()) return std::nullopt;
    return usable_space(db, user_id, q->text(0));
}

// Reads the state again after a write, so the answer shows what is stored, not what was sent.
FieldValue state_answer(storage::Database& db, const std::string& state_id) {
    auto record = state_record(db, state_id);
    return record ? FieldValue::own(std::move(*record)) : internal_error();
}

FieldValue get_states_project(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    auto space = usable_space(db, caller.id(), arg_text(p, "project"));
    if (!space) return not_allowed();
    // Positions may repeat, since writes do not shift other states; rowid then keeps the order of
    // equal ones steady.
    auto q = db.prepare("SELECT id FROM states WHERE project_id = ?1 AND deleted_at IS NULL ORDER BY position, rowid");
    if (!q) return internal_error();
    q->bind(1, space->id);
    // The ids are read to the end first, so this query is finished before state_record is called
    // for each of them.
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    std::vector<FieldValue> states;
    for (const auto& id : ids) {
        // A state whose record cannot be built is left out instead of failing the whole list.
        if (auto record = state_record(db, id)) states.push_back(FieldValue::own(std::move(*record)));
    }
    return FieldValue::list(std::move(states));
}

FieldValue create_state(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    auto space = usable_space(db, caller.id(), arg_text(p, "project"));
    if (!space) return not_allowed();
    std::string value = trimmed(arg_text(p, "value"));
    if (value.empty()) return FieldValue::error(kBlankState);
    // Filled inside the lambda, which can return just a Status, and needed afterwards to publish
    // and answer.
    std::string id;
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        // A missing position becomes 0, which insert_state takes as the end of the board. The new
        // state has no icon.
        auto created = insert_state(tx, space->id, value, arg_int(p, "position").value_or(0), std::nullopt);
        if (!created) return Error{created.error()};
        id = *created;
        return ok_status();
    });
    if (!status) return internal_error();
    // Published after the transaction has succeeded, so subscribers are not told of a state that
    // was not stored.
    publish_state(bus(p), db, id);
    return state_answer(db, id);
}

FieldValue update_state(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    std::string id = arg_text(p, "state");
    if (!state_space(db, caller.id(), id)) return not_allowed();
    std::string value = trimmed(arg_text(p, "value"));
    // An absent name leaves the old one in place, while a name that is sent but blank is refused;
    // has_arg tells the two apart.
    if (has_arg(p, "value") && value.empty()) return FieldValue::error(kBlankState);
    auto position = arg_int(p, "position");
    // Zero does not mean the end of the board here, as it does when a state is created, so it is
    // refused.
    if (position && *position < 1) return FieldValue::error("Invalid position");
    auto icon = arg_int(p, "icon");
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        // A NULL parameter keeps the stored column, and an empty name is turned into NULL first. A
        // call with just position 2 therefore changes the position alone. For the same reason an
        // icon can be replaced here but not removed.
        auto update = tx.prepare(
            "UPDATE states SET value = COALESCE(NULLIF(?2, ''), value), position = COALESCE(?3, position), "
            "icon = COALESCE(?4, icon) WHERE id = ?1");
        if (!update) return Error{update.error()};
        update->bind(1, id).bind(2, value);
        if (position) update->bind(3, *position); else update->bind_null(3);
        if (icon) update->bind(4, *icon); else update->bind_null(4);
        return update->run();
    });
    if (!status) return internal_error();
    publish_state(bus(p), db, id);
    return state_answer(db, id);
}

FieldValue delete_state(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    std::string id = arg_text(p, "state");
    auto space = state_space(db, caller.id(), id);
    if (!space) return not_allowed();
    // Set when the refusal is meant for the user; if it is still empty after a failed transaction,
    // the cause was storage and the answer is the general error.
    std::string failure;
    std::vector<std::string> moved;
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        // Listed before the move, because afterwards these tasks could not be told from those
        // already in the target state.
        auto held = tasks_in_state(tx, id);
        if (!held) return Error{held.error()};
        moved = std::move(*held);
        // The target is the live state with the lowest position apart from this one. With Backlog
        // at 1 and Review at 2, deleting Backlog moves its tasks to Review. No row means this is
        // the last live state, and the error returns before anything is written.
        auto first = tx.prepare(
            "SELECT id FROM states WHERE project_id = ?1 AND id <> ?2 AND deleted_at IS NULL ORDER BY position, rowid LIMIT 1");
        if (!first) return Error{first.error()};
        if (!first->bind(1, space->id).bind(2, id).step()) {
            failure = "A space needs at least one state";
            return Error{failure};
        }
        std::string target = first->text(0);
        // There is no test of deleted_at, so deleted tasks move too and do not keep pointing at
        // the removed state.
        auto move = tx.prepare(std::string("UPDATE tasks SET state_id = ?2, updated_at = ") + kNow + " WHERE state_id = ?1");
        if (!move) return Error{move.error()};
        if (auto s = move->bind(1, id).bind(2, target).run(); !s) return s;
        // The row stays and is only marked, so its id can still be looked up for the publication
        // and the answer below.
        auto remove = tx.prepare(std::string("UPDATE states SET deleted_at = ") + kNow + " WHERE id = ?1");
        if (!remove) return Error{remove.error()};
        return remove->bind(1, id).run();
    });
    if (!status) return failure.empty() ? internal_error() : FieldValue::error(failure);
    publish_state(bus(p), db, id);
    publish_tasks(bus(p), db, moved);
    return state_answer(db, id);
}

// Every id must be a live state of one space the viewer may change; all move or none.
FieldValue update_states(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    // arg_ids skips entries that are not strings, so the size check also refuses a list with a bad
    // id: "a" and 7 with two positions leave one id for two positions. Ids and positions are
    // paired by index.
    auto ids = arg_ids(p, "ids");
    auto positions = p.args.find("positions");
    if (!ids || positions == p.args.end() || !positions->is_array() || positions->size() != ids->size() || ids->empty()) {
        return FieldValue::error("Each state needs one position");
    }
    std::vector<std::int64_t> wanted;
    for (const auto& position : *positions) {
        if (!position.is_number_integer() || position.get<std::int64_t>() < 1) return FieldValue::error("Invalid position");
        wanted.push_back(position.get<std::int64_t>());
    }
    // Empty until the first id is checked; each later state must then belong to the same space.
    // This loop ends before the transaction starts, so a refusal leaves all positions as they
    // were.
    std::string space_id;
    for (const auto& id : *ids) {
        auto space = state_space(db, caller.id(), id);
        if (!space || (!space_id.empty() && space->id != space_id)) return not_allowed();
        space_id = space->id;
    }
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        auto update = tx.prepare("UPDATE states SET position = ?2 WHERE id = ?1 AND project_id = ?3");
        if (!update) return Error{update.error()};
        // If an id is listed twice, the later position wins. Other states of the space keep
        // theirs, even when the positions then coincide.
        for (std::size_t i = 0; i < ids->size(); ++i) {
            // A statement that has run must be reset before it can take new values.
            update->reset();
            if (auto s = update->bind(1, (*ids)[i]).bind(2, wanted[i]).bind(3, space_id).run(); !s) return s;
        }
        return ok_status();
    });
    if (!status) return internal_error();
    for (const auto& id : *ids) publish_state(bus(p), db, id);
    return FieldValue::own(true);
}

FieldValue sub_state_project(const ResolveParams& p) {
    // The event arrives as the parent value. The viewer is tested first because the address check
    // dereferences it; an event for somebody else is skipped without an error.
    if (!p.viewer() || !addressed_to(p.parent, p.viewer()->user_id, p.viewer()->team_id)) return FieldValue::skip();
    return FieldValue::borrow(p.parent);
}

}  // namespace

Status register_state_resolvers(graphql::Resolvers& r) {
    // The whole list is built before the loop looks at it, so all six registrations are attempted
    // and the first failure in list order is returned.
    for (auto s : {r.query("getStatesProject", get_states_project), r.mutation("createState", create_state),
                   r.mutation("updateState", update_state), r.mutation("deleteState", delete_state),
                   r.mutation("updateStates", update_states), r.subscription("subStateProject", sub_state_project)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::spaces
