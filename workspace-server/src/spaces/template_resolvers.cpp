// Templates of a team: saved tasks, lists of tasks, or a space's workflow (a space of its own,
// marked as a template's so it never shows among working spaces). Every item a template takes
// must be one the author can use in the current team.
#include <array>

#include "app/secrets.h"
#include "spaces/access.h"
#include "spaces/publish.h"
#include "spaces/registration.h"
#include "spaces/support.h"
#include "spaces/template_records.h"

namespace qv::spaces {
namespace {
using graphql::FieldValue;
using graphql::ResolveParams;

// The values accepted as a template's type. "doc" passes this check although named_items refuses
// any document, and the type is not compared with the items that are sent.
constexpr std::array<const char*, 4> kKinds{"task", "doc", "list", "space"};

// An absent list and an empty one mean different things: replace_items leaves the stored items of
// a kind alone when its list is absent, and removes them all when it is empty.
struct Items {
    std::optional<std::vector<std::string>> tasks, lists, spaces;
};

// A task is usable when it is live and its space is usable by the user. A failed query counts as
// not usable, so errors end in a refusal.
bool usable_task(storage::Database& db, const std::string& user_id, const std::string& task_id) {
    auto q = db.prepare("SELECT project_id FROM tasks WHERE id = ?1 AND deleted_at IS NULL");
    return q && q->bind(1, task_id).step() && usable_space(db, user_id, q->text(0));
}

// Same rule as usable_task, with the list found in the tags table and judged by the space it
// belongs to.
bool usable_list(storage::Database& db, const std::string& user_id, const std::string& tag_id) {
    auto q = db.prepare("SELECT project_id FROM tags WHERE id = ?1 AND deleted_at IS NULL");
    return q && q->bind(1, tag_id).step() && usable_space(db, user_id, q->text(0));
}

// The items the arguments name, or the refusal when one of them is not the viewer's to use.
Result<Items> named_items(const Caller& caller, const ResolveParams& p) {
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    // An empty docs list is let through, so a client may send the argument as long as it names
    // nothing.
    auto docs = arg_ids(p, "docs");
    if (docs && !docs->empty()) return Error{"Documents cannot be kept in templates yet"};
    Items items{arg_ids(p, "tasks"), arg_ids(p, "lists"), arg_ids(p, "spaces")};
    for (const auto& id : items.tasks.value_or(std::vector<std::string>{})) {
        if (!usable_task(db, me, id)) return Error{accounts::kNotAllowed};
    }
    for (const auto& id : items.lists.value_or(std::vector<std::string>{})) {
        if (!usable_list(db, me, id)) return Error{accounts::kNotAllowed};
    }
    for (const auto& id : items.spaces.value_or(std::vector<std::string>{})) {
        auto space = usable_space(db, me, id);
        // Personal spaces are refused even to their user, because replace_items would change the
        // space's type to 'template' and so take it out of the working spaces.
        if (!space || space->personal) return Error{accounts::kNotAllowed};
    }
    return items;
}

// Replaces the whole set of one kind instead of merging: the old rows go first, then `ids` are
// written in their given order. It must run inside the caller's transaction, since a failure
// halfway leaves the old rows already deleted.
Status replace_items(storage::Database& tx, const std::string& template_id, const char* kind,
                     const std::optional<std::vector<std::string>>& ids) {
    if (!ids) return ok_status();
    auto clear = tx.prepare("DELETE FROM template_items WHERE template_id = ?1 AND kind = ?2");
    if (!clear) return Error{clear.error()};
    if (auto s = clear->bind(1, template_id).bind(2, kind).run(); !s) return s;
    auto insert = tx.prepare("INSERT INTO template_items (template_id, kind, item_id, position) VALUES (?1, ?2, ?3, ?4) "
                             "ON CONFLICT DO NOTHING");
    if (!insert) return Error{insert.error()};
    std::int64_t position = 0;
    // A repeated id that runs into a uniqueness constraint is skipped, yet the position still
    // advances. With B, C, B, D that gives B 0, C 1 and D 3; the gap does no harm because item_ids
    // only sorts by position.
    for (const auto& id : *ids) {
        // The statement is prepared once and used for each row, so it has to be reset before new
        // values are bound.
        insert->reset();
        if (auto s = insert->bind(1, template_id).bind(2, kind).bind(3, id).bind(4, position++).run(); !s) return s;
    }
    // `kind` is a C string, so it is wrapped to compare the text and not the pointers.
    if (std::string(kind) != "space") return ok_status();
    // A space held by a template leaves the working spaces.
    auto mark = tx.prepare(std::string("UPDATE projects SET type = 'template', updated_at = ") + kNow + " WHERE id = ?1");
    if (!mark) return Error{mark.error()};
    for (const auto& id : *ids) {
        mark->reset();
        if (auto s = mark->bind(1, id).run(); !s) return s;
    }
    return ok_status();
}

// The named spaces that are still working spaces: taking them into a template withdraws them.
std::vector<std::string> working_spaces(storage::Database& db, const Items& items) {
    std::vector<std::string> working;
    for (const auto& id : items.spaces.value_or(std::vector<std::string>{})) {
        auto space = find_space(db, id);
        // Spaces that already belong to a template are passed over, so saving the same template
        // again does not announce their withdrawal twice.
        if (space && !space->is_template) working.push_back(id);
    }
    return working;
}

Status write_items(storage::Database& tx, const std::string& template_id, const Items& items) {
    // All three replacements run, in this order, before the loop looks at the first status. The
    // first error in the order task, list, space is the one handed to the transaction.
    for (auto s : {replace_items(tx, template_id, "task", items.tasks), replace_items(tx, template_id, "list", items.lists),
                   replace_items(tx, template_id, "space", items.spaces)}) {
        if (!s) return s;
    }
    return ok_status();
}

// The live template in the viewer's current team.
bool own_template(Caller& caller, const std::string& template_id) {
    const std::string& team = caller.team();
    auto q = caller.db().prepare("SELECT 1 FROM templates WHERE id = ?1 AND team_id = ?2 AND deleted_at IS NULL");
    // A viewer without a current team owns no template. The order of the tests matters: the query
    // is bound and stepped only once it is known to be prepared.
    return !team.empty() && q && q->bind(1, template_id).bind(2, team).step();
}

// Reads the record anew, so it has to be called after the transaction has committed. It works for
// deletions as well, because template_record still returns a deleted template, with deletedAt set.
void publish_template(const ResolveParams& p, const Caller& caller, const std::string& template_id) {
    storage::Database& db = caller.db();
    auto record = template_record(db, template_id, caller.id());
    if (!record) return;
    (*record)["_audience"] = active_team_members(db, (*record)["_team"].get<std::string>());
    bus(p).publish("subTemplate", *record);
}

// The callers have just written this template, so a record that cannot be read is treated as an
// internal error and not as a missing item.
FieldValue template_answer(storage::Database& db, const std::string& template_id, const std::string& viewer) {
    auto record = template_record(db, template_id, viewer);
    return record ? FieldValue::own(std::move(*record)) : internal_error();
}

FieldValue get_templates(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    // Newest first; the id settles ties between templates created at the same moment, which keeps
    // the order stable between calls.
    auto q = db.prepare("SELECT id FROM templates WHERE team_id = ?1 AND deleted_at IS NULL ORDER BY created_at DESC, id");
    if (!q) return internal_error();
    q->bind(1, caller.team());
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    std::vector<FieldValue> templates;
    for (const auto& id : ids) {
        // A template whose record cannot be read is left out, and the rest of the list is still
        // returned.
        if (auto record = template_record(db, id, me)) templates.push_back(FieldValue::own(std::move(*record)));
    }
    return FieldValue::list(std::move(templates));
}

// Checks everything first, then writes the row and its items in one transaction, and only then
// publishes and answers. A refusal therefore leaves nothing written and no event sent.
FieldValue set_template(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    const std::string& team = caller.team();
    if (team.empty()) return not_allowed();
    std::string type = arg_text(p, "type");
    // An empty type is accepted. NULLIF in the insert stores it as NULL, and the record shows it
    // as JSON null.
    bool known = type.empty();
    for (const char* k : kKinds) known = known || type == k;
    if (!known) return FieldValue::error("Unknown template type");
    auto items = named_items(caller, p);
    if (!items) return FieldValue::error(items.error());
    // Must be worked out before the transaction, which sets the type of these spaces to
    // 'template'; afterwards they could not be told from spaces the template already held.
    auto withdrawn = working_spaces(db, *items);
    std::string id = app::new_server_id();
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        auto insert = tx.prepare(std::string("INSERT INTO templates (id, team_id, name, type, author_id, created_at, updated_at) "
                                             "VALUES (?1, ?2, ?3, NULLIF(?4, ''), ?5, ") + kNow + ", " + kNow + ")");
        if (!insert) return Error{insert.error()};
        if (auto s = insert->bind(1, id).bind(2, team).bind(3, trimmed(arg_text(p, "name"))).bind(4, type).bind(5, me).run(); !s) {
            return s;
        }
        return write_items(tx, id, *items);
    });
    if (!status) return internal_error();
    // Sent after the commit, so nobody is told of a withdrawal that did not happen.
    for (const auto& space : withdrawn) publish_space_withdrawn(bus(p), db, space);
    publish_template(p, caller, id);
    return template_answer(db, id, me);
}

// Changes only what the arguments carry: an omitted name or item list keeps its stored value,
// while a list that is sent replaces the old one. updated_at moves in either case.
FieldValue edi_template(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    std::string id = arg_text(p, "id");
    if (!own_template(caller, id)) return not_allowed();
    std::string name = trimmed(arg_text(p, "name"));
    // has_arg tells a blank name from an omitted one. "  " is trimmed to "" and refused, while an
    // omitted name reaches the update as "", where NULLIF and COALESCE keep the stored name.
    if (has_arg(p, "name") && name.empty()) return FieldValue::error("Template name cannot be empty");
    auto items = named_items(caller, p);
    if (!items) return FieldValue::error(items.error());
    auto withdrawn = working_spaces(db, *items);
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        auto update = tx.prepare(std::string("UPDATE templates SET name = COALESCE(NULLIF(?2, ''), name), updated_at = ") +
                                 kNow + " WHERE id = ?1");
        if (!update) return Error{update.error()};
        if (auto s = update->bind(1, id).bind(2, name).run(); !s) return s;
        return write_items(tx, id, *items);
    });
    if (!status) return internal_error();
    for (const auto& space : withdrawn) publish_space_withdrawn(bus(p), db, space);
    publish_template(p, caller, id);
    return template_answer(db, id, me);
}

// Marks rows as deleted and removes none. The template's rows in template_items stay, so the
// record published afterwards still shows its tasks and lists, but no longer the spaces deleted
// with it.
FieldValue del_template(const ResolveParams& p) {
    auto caller = Caller::of(p, store(p));
    if (!caller) return caller.refusal();
    storage::Database& db = caller.db();
    const std::string& me = caller.id();
    std::string id = arg_text(p, "id");
    if (!own_template(caller, id)) return not_allowed();
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        // The template's own spaces go with it; they were never working spaces.
        auto spaces = tx.prepare(std::string("UPDATE projects SET deleted_at = ") + kNow +
                                 " WHERE type = 'template' AND deleted_at IS NULL AND id IN "
                                 "(SELECT item_id FROM template_items WHERE template_id = ?1 AND kind = 'space')");
        if (!spaces) return Error{spaces.error()};
        if (auto s = spaces->bind(1, id).run(); !s) return s;
        auto remove = tx.prepare(std::string("UPDATE templates SET deleted_at = ") + kNow + ", updated_at = " + kNow +
                                 " WHERE id = ?1");
        if (!remove) return Error{remove.error()};
        return remove->bind(1, id).run();
    });
    if (!status) return internal_error();
    publish_template(p, caller, id);
    return template_answer(db, id, me);
}

FieldValue sub_template(const ResolveParams& p) {
    // Each subscriber is tested against the published record, and an event not meant for them is
    // skipped without an error.
    if (!p.viewer() || !addressed_to(p.parent, p.viewer()->user_id, p.viewer()->team_id)) return FieldValue::skip();
    return FieldValue::borrow(p.parent);
}

}  // namespace

Status register_template_resolvers(graphql::Resolvers& r) {
    // All five registrations are made before the loop checks them, and the first failure in this
    // order is returned.
    for (auto s : {r.query("getTemplates", get_templates), r.mutation("setTemplate", set_template),
                   r.mutation("ediTemplate", edi_template), r.mutation("delTemplate", del_template),
                   r.subscription("subTemplate", sub_template)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::spaces
