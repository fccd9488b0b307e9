/*
 * Runs a prepared operation and writes the JSON response directly into one string, with no result
 * tree in between. For each object type met, the selections are turned into a Plan of response
 * keys; object() walks the plan, field() gets a value from a resolver or the parent's member, and
 * complete() checks it against the declared type, recursing through lists and objects. Failures
 * travel upward as Done::Failed until a nullable position cuts the text back to its mark and
 * writes null. Errors gather beside this and are appended after the data.
 */
#include "graphql/executor.h"

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphql/input_coercion.h"
#include "graphql/json_writer.h"
#include "graphql/scalars.h"

namespace qv::graphql {

namespace {

using json = nlohmann::json;

// A shared null with static lifetime, so that missing members can be passed around by pointer like
// real ones.
const json& null_json() {
    static const json kNull;
    return kNull;
}

const json& empty_object() {
    static const json kEmpty = json::object();
    return kEmpty;
}

// Completion of one value: written, written as null, or failed with its error already
// recorded (the nearest nullable position turns a failure into null).
enum class Done : std::uint8_t { Value, Null, Failed };

// All selections that share one response key. The first node supplies the arguments, the error
// location and the meta kind; the others contribute their sub-selections. A group whose `def` is
// null is left out of the answer.
struct FieldGroup {
    std::string_view key;
    const FieldDef* def = nullptr;  // the definition on the concrete object type
    std::vector<const Selection*> nodes;
    const FieldResolver* resolver = nullptr;
    bool reads_member = false;  // answered by the parent's member of the field's name
};

struct Plan {
    std::vector<FieldGroup> groups;
    // Positions in `groups` of the fields read from the parent's members, by field name: a
    // record's members are kept sorted by name, so they are all found in one pass over it.
    std::vector<std::uint16_t> members_by_name;
};

// The fields of a planned selection, as resolvers ask for them.
class PlanSelected final : public Selected {
public:
    const Plan* plan = nullptr;
    [[nodiscard]] bool asks_for(std::string_view field) const override {
        // Compares the field's name rather than the response key, so an aliased field still counts
        // as asked for.
        for (const FieldGroup& g : plan->groups) {
            if (g.def != nullptr && g.def->name == field) {
                return true;
            }
        }
        return false;
    }
};

// Above this many fields an object's members are looked up one by one.
constexpr std::size_t kMaxMergedFields = 64;

// `key` is a view and is copied to a string only when an error is recorded, which keeps pushing a
// step cheap.
struct PathStep {
    std::string_view key;
    std::int64_t index = -1;  // >= 0 for a list position
};

// A selection is identified by its address. The type is part of the key because the same selection
// on an interface or union gives different plans for different concrete types.
struct PlanKey {
    const TypeDef* type;
    const void* selection;
    bool operator==(const PlanKey& o) const { return type == o.type && selection == o.selection; }
};

struct PlanKeyHash {
    std::size_t operator()(const PlanKey& k) const {
        return std::hash<const void*>()(k.type) * 31 ^ std::hash<const void*>()(k.selection);
    }
};

// Holds the state of a single run: plans, coerced arguments, the current path, the errors and the
// output. Plans and arguments depend on this operation's variables, so they must not be shared
// between operations.
class Executor {
public:
    Executor(const Resolvers& resolvers, const Limits& limits, const PreparedOperation& op,
             const RequestContext& request, std::string& out)
        : resolvers_(resolvers),
          schema_(resolvers.schema()),
          limits_(limits),
          op_(op),
          request_(request),
          out_(out) {}

    // False when a subscription root resolver skipped the event.
    bool run(const json& root, ExecutionMode mode) {
        mode_ = mode;
        const OperationDefinition& def = op_.operation();
        out_.raw("{\"data\":");
        // Marks the spot just after the "data" key. If a failure reaches the root, the partial
        // object is cut away and data becomes null.
        const std::size_t data_mark = out_.size();
        const Plan& plan = plan_for(def.root, &def, {&def.selections});
        Done d = object(def.root, root, plan);
        // The text is left unfinished here; execute() clears it when run() returns false.
        if (skipped_) {
            return false;
        }
        if (d == Done::Failed) {
            out_.truncate(data_mark);
            out_.null();
        }
        // Errors are known only after the data has been walked, so they follow it, and the key is
        // absent when there are none.
        if (!errors_.empty()) {
            out_.raw(",\"errors\":[");
            for (std::size_t i = 0; i < errors_.size(); ++i) {
                if (i > 0) {
                    out_.raw(',');
                }
                write_error(out_.buffer(), errors_[i]);
            }
            out_.raw(']');
        }
        out_.raw('}');
        return true;
    }

    [[nodiscard]] std::size_t error_count() const { return errors_.size(); }

private:
    struct Field {
        const TypeDef* parent;
        const FieldGroup& group;
    };

    // Fields of `sets` that apply to `type`, grouped by response key, in document order.
    const Plan& plan_for(const TypeDef* type, const void* identity,
                         std::initializer_list<const std::vector<Selection>*> sets) {
        PlanKey key{type, identity};
        // A plan is cached when there is an address to key it on; otherwise it goes to
        // scratch_plans_ and is built anew at each call.
        if (identity != nullptr) {
            if (auto it = plans_.find(key); it != plans_.end()) {
                return it->second;
            }
        }
        Plan plan;
        std::vector<const FragmentDefinition*> visited;
        for (const auto* s : sets) {
            collect(*s, type, plan.groups, visited);
        }
        finish(plan);
        if (identity == nullptr) {
            scratch_plans_.push_back(std::move(plan));
            return scratch_plans_.back();
        }
        // Callers keep this reference while nested objects add more plans. That works because
        // unordered_map does not move its elements when it rehashes; a container that does would
        // leave them dangling.
        return plans_.emplace(key, std::move(plan)).first->second;
    }

    const Plan& plan_for_group(const TypeDef* type, const FieldGroup& group) {
        // The usual case: the plan is cached under the node's address, so a list of 500 records
        // plans its item selection once per concrete type.
        if (group.nodes.size() == 1) {
            return plan_for(type, group.nodes.front(), {&group.nodes.front()->selections});
        }
        // Merged selections of one response key: rare, planned each time.
        Plan plan;
        std::vector<const FragmentDefinition*> visited;
        for (const Selection* n : group.nodes) {
            collect(n->selections, type, plan.groups, visited);
        }
        finish(plan);
        // A deque keeps references to existing elements valid on push_back; a vector would break
        // plans still in use further up the call stack.
        scratch_plans_.push_back(std::move(plan));
        return scratch_plans_.back();
    }

    bool included(const std::vector<Directive>& dirs) const {
        for (const Directive& d : dirs) {
            bool skip = d.name == "skip";
            if (!skip && d.name != "include") {
                continue;
            }
            // A missing or non-boolean variable counts as false, which keeps a field under @skip
            // and drops it under @include.
            bool value = false;
            for (const Argument& a : d.arguments) {
                if (a.name != "if") {
                    continue;
                }
                if (a.value.kind == ValueKind::Boolean) {
                    value = a.value.boolean;
                } else if (a.value.kind == ValueKind::Variable) {
                    auto it = op_.variables().find(std::string(a.value.text));
                    value = it != op_.variables().end() && it->is_boolean() && it->get<bool>();
                }
            }
            // Covers both directives at once: @skip with true and @include with false are the two
            // equal pairs, and both leave the selection out. With several directives, one such
            // pair is enough.
            if (skip == value) {
                return false;
            }
        }
        return true;
    }

    static bool applies(const TypeDef* condition, const TypeDef* type) {
        // No condition fits every type. Otherwise the condition is the type itself or an abstract
        // type that lists it as possible.
        return condition == nullptr || condition == type || condition->is_possible_type(type);
    }

    // Looks up resolvers once per plan rather than once per object, and prepares the name order
    // that find_members() depends on.
    void finish(Plan& plan) const {
        for (std::size_t i = 0; i < plan.groups.size(); ++i) {
            FieldGroup& g = plan.groups[i];
            if (g.def == nullptr || g.nodes.front()->meta == MetaField::Typename) {
                continue;
            }
            g.resolver = resolvers_.find(*g.def);
            g.reads_member = g.resolver == nullptr;
            if (g.reads_member) {
                plan.members_by_name.push_back(static_cast<std::uint16_t>(i));
            }
        }
        // object() has kMaxMergedFields slots indexed by group position, so larger plans must not
        // use the merged pass. An empty list makes object() fall back to single lookups. This also
        // discards positions too large for 16 bits.
        if (plan.groups.size() > kMaxMergedFields) {
            plan.members_by_name.clear();
            return;
        }
        // Sorted by field name, not response key, because the names are matched against the
        // parent's members.
        std::sort(plan.members_by_name.begin(), plan.members_by_name.end(),
                  [&](std::uint16_t a, std::uint16_t b) { return plan.groups[a].def->name < plan.groups[b].def->name; });
    }

    // Calls itself for fragments and adds to the same `plan` and `visited`, so fields from nested
    // fragments merge with those already found.
    void collect(const std::vector<Selection>& sels, const TypeDef* type, std::vector<FieldGroup>& plan,
                 std::vector<const FragmentDefinition*>& visited) {
        for (const Selection& s : sels) {
            if (!s.directives.empty() && !included(s.directives)) {
                continue;
            }
            switch (s.kind) {
                case SelectionKind::Field: {
                    std::string_view key = s.response_key();
                    FieldGroup* g = nullptr;
                    // A linear search over a vector keeps the groups in order of first appearance,
                    // which is the order they are written in.
                    for (FieldGroup& existing : plan) {
                        if (existing.key == key) {
                            g = &existing;
                            break;
                        }
                    }
                    if (g == nullptr) {
                        const FieldDef* def = s.field;
                        // A field selected through an interface carries the interface's
                        // definition. Resolvers and types are taken from the concrete object's
                        // definition instead.
                        if (s.meta == MetaField::None && def->parent != type) {
                            def = type->field(s.name);  // an interface's field on the object
                        }
                        g = &plan.emplace_back(FieldGroup{key, def, {}});
                    }
                    // For `user { id } user { name }` there is one group with two nodes, and
                    // plan_for_group() later merges their selections into one object.
                    g->nodes.push_back(&s);
                    break;
                }
                case SelectionKind::InlineFragment:
                    if (applies(s.condition, type)) {
                        collect(s.selections, type, plan, visited);
                    }
                    break;
                case SelectionKind::FragmentSpread: {
                    const FragmentDefinition* f = s.fragment;
                    // A second spread of the same fragment would add nothing new. Marking it
                    // before the type check is fine because `type` stays the same throughout one
                    // plan.
                    if (std::find(visited.begin(), visited.end(), f) != visited.end()) {
                        break;
                    }
                    visited.push_back(f);
                    if (applies(f->condition, type)) {
                        collect(f->selections, type, plan, visited);
                    }
                    break;
                }
            }
        }
    }

    // Walks the sorted members and the plan's member fields in name order together, filling
    // `found` (one slot per group; null_json() for a missing member).
    static void find_members(const json& value, const Plan& plan, const json** found) {
        const auto& members = value.get_ref<const json::object_t&>();
        auto it = members.begin();
        for (std::uint16_t i : plan.members_by_name) {
            const std::string_view name = plan.groups[i].def->name;
            // The default for a name that the loop below does not find, including when the members
            // have run out.
            found[i] = &null_json();
            // Equality first: a record built for its selection holds little else, and names
            // of different lengths are told apart without comparing characters.
            for (; it != members.end(); ++it) {
                const std::string_view key = it->first;
                if (key == name) {
                    found[i] = &it->second;  // stays put: aliases may ask for it again
                    break;
                }
                // The member is missing. `it` stays where it is, since this key may match a later
                // name: with members id, name, team and wanted id, size, team, the search for size
                // stops at team, which is then found.
                if (key > name) {
                    break;
                }
            }
        }
    }

    Done object(const TypeDef* type, const json& value, const Plan& plan) {
        // One slot per group position. Slots of groups not read from members stay null and are not
        // used.
        std::array<const json*, kMaxMergedFields> found{};
        // Each lookup of a map searches from its root; one pass is cheaper once a good share
        // of the members is asked for, as in a page of records.
        const bool merged = value.is_object() && !plan.members_by_name.empty() &&
                            plan.members_by_name.size() * 4 >= value.size();
        if (merged) {
            find_members(value, plan, found.data());
        }
        out_.raw('{');
        bool first = true;
        for (std::size_t i = 0; i < plan.groups.size(); ++i) {
            const FieldGroup& g = plan.groups[i];
            // Skipped before the comma is written, so a group left out does not leave a stray
            // separator.
            if (g.def == nullptr) {
                continue;
            }
            if (!first) {
                out_.raw(',');
            }
            first = false;
            // Response keys are GraphQL names ([_A-Za-z0-9]), so they need no escaping.
            out_.raw('"');
            out_.raw(g.key);
            out_.raw("\":");
            path_.push_back({g.key});
            // A null last argument means "not looked up yet", not "missing"; missing members
            // arrive here as null_json().
            Done d = field(type, value, g, merged && g.reads_member ? found[i] : nullptr);
            path_.pop_back();
            // Returns with the object half written. The nearest nullable position above, or run()
            // at the root, cuts that text away.
            if (skipped_ || d == Done::Failed) {
                return Done::Failed;
            }
        }
        out_.raw('}');
        return Done::Value;
    }

    // Arguments depend on the node and the variables, not on the parent object, so they are
    // coerced once and reused for all items of a list. A failure is not cached: it is recorded
    // again, with its own path, for each object that reaches the field.
    const json* arguments(const FieldGroup& g, bool& ok) {
        ok = true;
        const FieldDef& def = *g.def;
        if (def.args.empty()) {
            return &empty_object();
        }
        const Selection* node = g.nodes.front();
        if (auto it = args_.find(node); it != args_.end()) {
            return &it->second;
        }
        json out;
        LiteralError error;
        if (!coerce_arguments(def.args, node->arguments, op_.variables(), out, error)) {
            GraphQLError e(std::move(error.message), node->loc);
            add_error(std::move(e));
            ok = false;
            return nullptr;
        }
        // The pointer stays valid while nested fields add entries, since unordered_map does not
        // move its elements.
        return &args_.emplace(node, std::move(out)).first->second;
    }

    // `member` is the parent's member for the field when already found, else nullptr.
    Done field(const TypeDef* parent, const json& value, const FieldGroup& g, const json* member) {
        const Selection& node = *g.nodes.front();
        if (node.meta == MetaField::Typename) {
            out_.raw('"');
            out_.raw(parent->name);
            out_.raw('"');
            return Done::Value;
        }
        const FieldDef& def = *g.def;
        const FieldResolver* resolver = g.resolver;
        // object() has already pushed the response key, so a path of length 1 means a root field.
        // In Event mode the value at that level is the event.
        const bool event_root = mode_ == ExecutionMode::Event && path_.size() == 1;
        if (resolver == nullptr && !event_root) {
            if (member == nullptr) {
                // Reached with plans over the size limit or when few of the members are wanted. A
                // value that is not an object leaves the field null.
                member = &null_json();
                if (value.is_object()) {
                    if (auto it = value.find(def.name); it != value.end()) {
                        member = &*it;
                    }
                }
            }
            return complete(*def.type, *member, Field{parent, g});
        }
        bool ok = true;
        const json* args = arguments(g, ok);
        if (!ok) {
            // The error is already recorded and complete() is not reached, so its null handling is
            // done here: a nullable field becomes null, a non-null one fails its parent.
            return def.type->non_null() ? Done::Failed : write_null();
        }
        if (resolver == nullptr) {
            return complete(*def.type, value, Field{parent, g});  // the event itself
        }
        // The returned object's fields, known before it is built when its type is.
        PlanSelected selected;
        const TypeDef* returned = def.type->named().def;
        // For an interface or union the concrete type is unknown until the value exists, so
        // `selected` stays null and ResolveParams::asks_for() answers true for every name.
        if (returned != nullptr && returned->kind == TypeKind::Object && !node.selections.empty()) {
            selected.plan = &plan_for_group(returned, g);
        }
        FieldValue result;
        // Exceptions derived from std::exception become a field error, so one failing resolver
        // does not end the whole response.
        try {
            result = (*resolver)(ResolveParams{request_, value, *args, op_.variables(), def, g.key,
                                               selected.plan != nullptr ? &selected : nullptr});
        } catch (const std::exception&) {
            // A resolver's internals are not the client's business.
            result = FieldValue::error("Internal server error",
                                       json{{"code", "INTERNAL_SERVER_ERROR"}});
        }
        // Skipping has a meaning only for the root of an event. Elsewhere it counts as null, which
        // is in turn an error for a non-null field.
        if (result.is_skip()) {
            if (event_root) {
                // The flag sets this apart from a real failure: Failed unwinds through object(),
                // and run() then reports a skip without recording an error.
                skipped_ = true;
                return Done::Failed;
            }
            result = FieldValue::null();
        }
        return complete(*def.type, result, Field{parent, g});
    }

    Done write_null() {
        out_.null();
        return Done::Null;
    }

    void add_error(GraphQLError e) {
        // The path is copied now because path_ shrinks again as the calls return. List steps
        // become numbers and the others strings, such as ["users", 3, "name"].
        e.path.reserve(path_.size());
        for (const PathStep& p : path_) {
            if (p.index >= 0) {
                e.path.emplace_back(p.index);
            } else {
                e.path.emplace_back(std::string(p.key));
            }
        }
        errors_.push_back(std::move(e));
    }

    void field_error(const Field& f, std::string message) {
        add_error(GraphQLError(std::move(message), f.group.nodes.front()->loc));
    }

    // Decides where a failure stops. A non-null type passes it on, adding an error only when the
    // value was null, since other failures have recorded theirs. A nullable type drops the partial
    // text and writes null. With a null item, [User!] turns the whole list into null, while
    // [User!]! fails the object holding the field.
    template <typename V>
    Done complete(const TypeRef& type, const V& value, const Field& f) {
        if (type.kind == TypeRef::Kind::NonNull) {
            Done d = complete_nullable(*type.of, value, f);
            if (d == Done::Null) {
                field_error(f, "Cannot return null for non-nullable field " +
                                   std::string(f.parent->name) + "." +
                                   std::string(f.group.def->name) + ".");
                return Done::Failed;
            }
            return d;
        }
        const std::size_t mark = out_.size();
        Done d = complete_nullable(type, value, f);
        if (d == Done::Failed && !skipped_) {
            out_.truncate(mark);
            return write_null();
        }
        return d;
    }

    // Handles what a resolver returned: an error first, then a list of separate values, whose
    // items may themselves be errors, and otherwise plain JSON, which goes to the overload below.
    // A missing JSON pointer counts as null.
    Done complete_nullable(const TypeRef& type, const FieldValue& v, const Field& f) {
        if (const FieldError* e = v.error_value()) {
            GraphQLError err(e->message, f.group.nodes.front()->loc);
            err.extensions = e->extensions;
            add_error(std::move(err));
            return Done::Failed;
        }
        if (const std::vector<FieldValue>* items = v.items()) {
            if (type.kind != TypeRef::Kind::List) {
                field_error(f, "Expected a single value for field " + std::string(f.parent->name) +
                                   "." + std::string(f.group.def->name) + ", got a list.");
                return Done::Failed;
            }
            return list(*type.of, *items, f);
        }
        const json* j = v.json();
        return complete_nullable(type, j == nullptr ? null_json() : *j, f);
    }

    // Handles plain JSON, whether from a resolver or a parent's member. The non-null wrapper is
    // already removed by complete(), so null is simply written here and judged there.
    Done complete_nullable(const TypeRef& type, const json& v, const Field& f) {
        if (v.is_null()) {
            return write_null();
        }
        if (type.kind == TypeRef::Kind::List) {
            // A single value is not wrapped into a list; anything but an array is an error.
            if (!v.is_array()) {
                field_error(f, "Expected Iterable, but did not find one for field \"" +
                                   std::string(f.parent->name) + "." +
                                   std::string(f.group.def->name) + "\".");
                return Done::Failed;
            }
            return list(*type.of, v, f);
        }
        const TypeDef* t = type.def;
        if (t->is_leaf()) {
            return leaf(*t, v, f);
        }
        const TypeDef* object_type = t;
        // An abstract type must be narrowed to a concrete one first, because plans are built per
        // object type. runtime_type() records its own error before returning null.
        if (t->is_abstract()) {
            object_type = runtime_type(*t, v, f);
            if (object_type == nullptr) {
                return Done::Failed;
            }
        }
        if (!v.is_object()) {
            field_error(f, "Expected value of type \"" + std::string(object_type->name) +
                               "\" to be an object for field \"" + std::string(f.parent->name) +
                               "." + std::string(f.group.def->name) + "\".");
            return Done::Failed;
        }
        // Plans the selection for the concrete type; items of the same type in a list find the
        // plan already cached.
        return object(object_type, v, plan_for_group(object_type, f.group));
    }

    // Shared by JSON arrays and lists of FieldValue; overload resolution in complete() picks the
    // right handling for each item.
    template <typename Items>
    Done list(const TypeRef& item_type, const Items& items, const Field& f) {
        out_.raw('[');
        std::int64_t i = 0;
        for (const auto& item : items) {
            if (i > 0) {
                out_.raw(',');
            }
            // The index step makes an error point at the exact item, and the key is left empty
            // because index >= 0 marks a list position.
            path_.push_back({{}, i});
            Done d = complete(item_type, item, f);
            path_.pop_back();
            // A nullable item has already been turned into null by complete(), so Failed here
            // comes from a non-null item and spoils the whole list.
            if (d == Done::Failed) {
                return Done::Failed;
            }
            ++i;
        }
        out_.raw(']');
        return Done::Value;
    }

    Done leaf(const TypeDef& t, const json& v, const Field& f) {
        std::string error;
        if (t.kind == TypeKind::Enum) {
            // The value must be a string that the enum declares; a number or an unknown name is a
            // field error, not passed through.
            if (v.is_string() && t.enum_value(v.get_ref<const std::string&>()) != nullptr) {
                out_.string(v.get_ref<const std::string&>());
                return Done::Value;
            }
            field_error(f, "Enum \"" + std::string(t.name) + "\" cannot represent value: " + inspect(v));
            return Done::Failed;
        }
        // On failure, complete() cuts back whatever the scalar may have written.
        if (!serialize_scalar(t.scalar, v, out_, limits_.max_json_depth, error)) {
            field_error(f, std::move(error));
            return Done::Failed;
        }
        return Done::Value;
    }

    // Finds the concrete type of an interface or union value: the registered type resolver is
    // asked first, then the value's own "__typename" member. Each way of failing records an error
    // and returns null.
    const TypeDef* runtime_type(const TypeDef& abstract, const json& v, const Field& f) {
        std::string_view name;
        if (const TypeResolver* r = resolvers_.find_type_resolver(abstract)) {
            name = (*r)(v, request_);
        }
        if (name.empty() && v.is_object()) {
            if (auto it = v.find("__typename"); it != v.end() && it->is_string()) {
                name = it->get_ref<const std::string&>();
            }
        }
        const TypeDef* t = name.empty() ? nullptr : schema_.type(name);
        if (t == nullptr || t->kind != TypeKind::Object) {
            field_error(f, "Abstract type \"" + std::string(abstract.name) +
                               "\" must resolve to an Object type at runtime for field \"" +
                               std::string(f.parent->name) + "." + std::string(f.group.def->name) +
                               "\".");
            return nullptr;
        }
        // Being an object type of the schema is not enough; it must also belong to this interface
        // or union.
        if (!abstract.is_possible_type(t)) {
            field_error(f, "Runtime Object type \"" + std::string(t->name) +
                               "\" is not a possible type for \"" + std::string(abstract.name) + "\".");
            return nullptr;
        }
        return t;
    }

    const Resolvers& resolvers_;
    const Schema& schema_;
    const Limits& limits_;
    const PreparedOperation& op_;
    const RequestContext& request_;
    JsonWriter out_;
    ExecutionMode mode_ = ExecutionMode::Request;
    bool skipped_ = false;
    // Pushed and popped around each field and list item, so it describes the current position
    // whenever an error is recorded.
    std::vector<PathStep> path_;
    std::vector<GraphQLError> errors_;
    std::unordered_map<PlanKey, Plan, PlanKeyHash> plans_;
    // Holds plans that are not cached by address, keeping them alive until the run ends.
    std::deque<Plan> scratch_plans_;
    std::unordered_map<const Selection*, json> args_;
};

}  // namespace

// Appends one error object to `out`. Locations, path and extensions are left out when empty or
// null, so a plain error has just its message.
void write_error(std::string& out, const GraphQLError& error) {
    JsonWriter w(out);
    w.raw("{\"message\":");
    w.string(error.message);
    if (!error.locations.empty()) {
        w.raw(",\"locations\":[");
        for (std::size_t i = 0; i < error.locations.size(); ++i) {
            if (i > 0) {
                w.raw(',');
            }
            w.raw("{\"line\":");
            w.integer(error.locations[i].line);
            w.raw(",\"column\":");
            w.integer(error.locations[i].column);
            w.raw('}');
        }
        w.raw(']');
    }
    if (!error.path.empty()) {
        w.raw(",\"path\":[");
        for (std::size_t i = 0; i < error.path.size(); ++i) {
            if (i > 0) {
                w.raw(',');
            }
            if (const auto* key = std::get_if<std::string>(&error.path[i])) {
                w.string(*key);
            } else {
                w.integer(std::get<std::int64_t>(error.path[i]));
            }
        }
        w.raw(']');
    }
    if (!error.extensions.is_null()) {
        // Taken before the key is written, so extensions that value() refuses vanish together with
        // their key and the JSON stays well formed.
        const std::size_t mark = w.size();
        w.raw(",\"extensions\":");
        if (!w.value(error.extensions, 32)) {
            w.truncate(mark);
        }
    }
    w.raw('}');
}

std::string error_response(const std::vector<GraphQLError>& errors) {
    // The body for a request that did not reach execution: it has no "data" key, unlike the output
    // of run(), where data is present even if null.
    std::string out = "{\"errors\":[";
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        write_error(out, errors[i]);
    }
    out += "]}";
    return out;
}

ExecutionOutcome execute(const Resolvers& resolvers, const Limits& limits,
                         const PreparedOperation& operation, const RequestContext& request,
                         const json& root_value, ExecutionMode mode) {
    ExecutionOutcome outcome;
    outcome.response.body.reserve(4096);
    // The executor writes straight into outcome's body by reference, so the body must not be
    // replaced or moved while it runs.
    Executor ex(resolvers, limits, operation, request, outcome.response.body);
    if (!ex.run(root_value, mode)) {
        outcome.skipped = true;
        // Removes the unfinished text that run() leaves behind when the event was skipped.
        outcome.response.body.clear();
        return outcome;
    }
    outcome.response.error_count = ex.error_count();
    return outcome;
}

}  // namespace qv::graphql
