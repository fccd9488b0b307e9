/*
 * Checks a parsed request document against the schema and the limits, and annotates it with what
 * it resolves: root types, fields, fragment targets and type conditions. Each fragment and
 * operation is walked once, and what it contains by itself (variable uses, spreads, depth, counts)
 * is noted in a per-unit record. Operations then combine their own record with those of the
 * fragments they reach, to check variables and compute totals without walking fragment bodies
 * again. Names and fragment conditions must be settled before any body is walked, and fragment
 * cycles found before totals are computed. Errors are gathered, not thrown.
 */
#include "graphql/validation.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "graphql/input_coercion.h"
#include "graphql/printer.h"

namespace qv::graphql {

namespace {

// Low enough that adding two capped values cannot wrap: the sum is at most half of UINT64_MAX.
constexpr std::uint64_t kSaturated = UINT64_MAX / 4;

// Expects both inputs to be at or below the cap. Counts can double per level when a fragment
// spreads the next one twice, so 70 such levels would overflow 64 bits without it; with it they
// stick at the cap, far above a sensible limit.
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kSaturated); }

std::string q(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Goes by the argument's name alone, whatever field it belongs to.
bool is_page_size_argument(std::string_view name) {
    return name == "first" || name == "limit" || name == "take";
}

// One place where a variable appears. It is recorded during the walk and judged later, because a
// fragment may be used by several operations that each define the variable differently.
struct VarUsage {
    std::string_view name;
    Location loc;
    const TypeRef* expected = nullptr;  // nullptr where the position has no known type
    // True when the argument or input field holding the variable has a default, which lets a
    // nullable variable stand in a non-null position.
    bool position_has_default = false;
};

// An accepted spread, with what is needed to add the fragment's figures to those of the unit
// around it.
struct SpreadUse {
    const FragmentDefinition* fragment = nullptr;
    std::uint32_t depth = 0;  // field depth at the spread
    bool top_level = false;
};

// What one operation or fragment contains on its own, before fragments are expanded.
struct UnitInfo {
    std::vector<VarUsage> usages;
    std::vector<SpreadUse> spreads;
    // Variables given directly to page size arguments; their values are not known during
    // validation.
    std::vector<std::string_view> page_vars;
    // The deepest field of the unit, where a field at the top counts as 1. Zero means that it has
    // no fields of its own.
    std::uint32_t depth = 0;
    std::uint64_t aliases = 0;
    std::uint64_t top_fields = 0;
};

// The same figures with fragments included. Depth is 64 bits wide here because it adds up the
// 32-bit depths of a chain of fragments.
struct Totals {
    std::uint64_t depth = 0;
    std::uint64_t aliases = 0;
    std::uint64_t top_fields = 0;
};

// Object types a composite type may stand for.
bool types_overlap(const TypeDef* a, const TypeDef* b) {
    // Also lets an interface that no object implements match itself, which the comparison of
    // possible types below would deny.
    if (a == b) {
        return true;
    }
    // An object type stands for itself. A union of Task and Note overlaps with an interface
    // implemented by Task because both lists contain Task.
    auto objects = [](const TypeDef* t) {
        return t->kind == TypeKind::Object ? std::vector<const TypeDef*>{t} : t->possible_types;
    };
    auto oa = objects(a);
    for (const TypeDef* t : objects(b)) {
        if (std::find(oa.begin(), oa.end(), t) != oa.end()) {
            return true;
        }
    }
    return false;
}

// Order does not matter: (first: 1, after: "x") equals (after: "x", first: 1). With equal counts
// it is enough to look up each argument of one list in the other.
bool same_arguments(const std::vector<Argument>& a, const std::vector<Argument>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (const Argument& x : a) {
        auto it = std::find_if(b.begin(), b.end(), [&](const Argument& y) { return y.name == x.name; });
        // Values are compared by their printed form, so two uses of $n are equal while $n and a
        // literal 5 are not, whatever $n turns out to be.
        if (it == b.end() || print_value(it->value) != print_value(x.value)) {
            return false;
        }
    }
    return true;
}

// Is a variable of type `var` usable where `expected` is wanted?
bool is_subtype(const TypeRef& var, const TypeRef& expected) {
    // The order of the tests matters: the non-null demand of the position is settled before the
    // variable's own "!" is dropped. [Int!] fits [Int]: both are lists, then Int! against Int
    // loses its "!" and the names match. Int does not fit Int!.
    if (expected.kind == TypeRef::Kind::NonNull) {
        return var.kind == TypeRef::Kind::NonNull && is_subtype(*var.of, *expected.of);
    }
    // A variable that is never null may go where null would be allowed, so its wrapper is ignored.
    if (var.kind == TypeRef::Kind::NonNull) {
        return is_subtype(*var.of, expected);
    }
    if (expected.kind == TypeRef::Kind::List) {
        return var.kind == TypeRef::Kind::List && is_subtype(*var.of, *expected.of);
    }
    // The position wants a plain named type here. The opposite case, Int for [Int], was refused
    // above: a variable is not wrapped into a list the way a literal can be.
    if (var.kind == TypeRef::Kind::List) {
        return false;
    }
    return var.name == expected.name;
}

// Good for a single run, since the results pile up in its members and run moves the errors out. It
// keeps pointers into the document, whose definitions must stay in place meanwhile.
class Validator {
public:
    Validator(const Schema& schema, Document& doc, const Limits& limits)
        : schema_(schema), doc_(doc), limits_(limits) {}

    // The order of the steps is fixed, as each uses what earlier ones stored in members or in the
    // document.
    std::vector<GraphQLError> run() {
        check_names();
        // All conditions are resolved before any body is walked, because a spread is tested
        // against the condition of its target, which may be defined later in the document.
        for (FragmentDefinition& f : doc_.fragments) {
            resolve_fragment_condition(f);
        }
        for (FragmentDefinition& f : doc_.fragments) {
            // Creates an entry for every fragment, even one whose body is not walked, so later
            // lookups find a record. The reference stays valid when the map grows, as
            // unordered_map does not move its elements.
            UnitInfo& info = fragment_info_[&f];
            visit_directives(f.directives, "FRAGMENT_DEFINITION", info);
            // Without a usable condition there is no parent type to look fields up in. The fault
            // has been reported, and the record stays without selections.
            if (f.condition != nullptr) {
                visit(f.selections, f.condition, info, 0);
            }
        }
        check_fragment_cycles();
        for (OperationDefinition& op : doc_.operations) {
            visit_operation(op);
        }
        for (const FragmentDefinition& f : doc_.fragments) {
            // Filled by visit_operation with fragments reached directly or through other
            // fragments. One that is spread only by an unused fragment is therefore reported as
            // unused too.
            if (used_fragments_.count(&f) == 0) {
                add("Fragment " + q(f.name) + " is never used.", f.loc);
            }
        }
        return std::move(errors_);
    }

private:
    void add(std::string message, Location loc) { errors_.emplace_back(std::move(message), loc); }
    // For faults between two places, such as a duplicate and the first definition.
    void add(std::string message, Location a, Location b) {
        GraphQLError e(std::move(message), a);
        e.locations.push_back(b);
        errors_.push_back(std::move(e));
    }

    // Also fills fragments_, which spreads are resolved with, so it has to run before any
    // selection is walked.
    void check_names() {
        std::unordered_map<std::string_view, const OperationDefinition*> ops;
        std::size_t anonymous = 0;
        for (const OperationDefinition& op : doc_.operations) {
            if (op.name.empty()) {
                ++anonymous;
                continue;
            }
            // The first definition stays in the map and later ones are reported against it: three
            // operations of one name give two errors.
            auto [it, fresh] = ops.emplace(op.name, &op);
            if (!fresh) {
                add("There can be only one operation named " + q(op.name) + ".", it->second->loc,
                    op.loc);
            }
        }
        // A nameless operation cannot be told apart from others, so it has to stand alone. Each
        // nameless one is reported.
        if (anonymous > 0 && doc_.operations.size() > 1) {
            for (const OperationDefinition& op : doc_.operations) {
                if (op.name.empty()) {
                    add("This anonymous operation must be the only defined operation.", op.loc);
                }
            }
        }
        for (FragmentDefinition& f : doc_.fragments) {
            // When a name is taken twice, spreads refer to the first fragment.
            auto [it, fresh] = fragments_.emplace(f.name, &f);
            if (!fresh) {
                add("There can be only one fragment named " + q(f.name) + ".", it->second->loc, f.loc);
            }
        }
    }

    // Sets f.condition only for a known object, interface or union type. Elsewhere nullptr means
    // that the condition was already reported and must not lead to further errors.
    void resolve_fragment_condition(FragmentDefinition& f) {
        const TypeDef* t = schema_.type(f.type_condition);
        if (t == nullptr) {
            add("Unknown type " + q(f.type_condition) + ".", f.condition_loc);
        } else if (!t->is_composite()) {
            add("Fragment " + q(f.name) + " cannot condition on non composite type " +
                    q(f.type_condition) + ".",
                f.condition_loc);
        } else {
            f.condition = t;
        }
    }

    // Depth-first over spreads. Chains longer than the nesting cap are refused, which also
    // bounds every later walk through fragments.
    void check_fragment_cycles() {
        // Open is a fragment on the current path, so meeting it again is a cycle. Done is one that
        // was fully explored; reaching it by a second path is ordinary reuse.
        enum class Mark : std::uint8_t { Open, Done };
        std::unordered_map<const FragmentDefinition*, Mark> marks;
        std::vector<const FragmentDefinition*> stack;
        bool too_deep = false;
        auto dfs = [&](auto&& self, const FragmentDefinition* f) -> void {
            // Tested before the push: with a cap of 2 a path may hold three fragments, and the
            // fourth is refused. The error is given once for the document, not for each chain.
            if (stack.size() > limits_.max_nesting) {
                if (!too_deep) {
                    add("Fragment spreads are nested too deeply.", f->loc);
                    too_deep = true;
                }
                return;
            }
            marks[f] = Mark::Open;
            stack.push_back(f);
            for (const SpreadUse& s : fragment_info_[f].spreads) {
                auto m = marks.find(s.fragment);
                if (m == marks.end()) {
                    self(self, s.fragment);
                } else if (m->second == Mark::Open) {
                    // The path from the repeated fragment onwards is the cycle. If A spreads B and
                    // B spreads A, the stack is A, B and the text ends in: within itself via "B".
                    // A fragment that spreads itself directly has no "via" part.
                    auto from = std::find(stack.begin(), stack.end(), s.fragment);
                    std::string via;
                    for (auto it = from + 1; it != stack.end(); ++it) {
                        via += via.empty() ? " via " : ", ";
                        via += q((*it)->name);
                    }
                    add("Cannot spread fragment " + q(s.fragment->name) + " within itself" + via + ".",
                        s.fragment->loc);
                    // The whole loop is marked, and later expansions skip marked fragments. Any
                    // cycle has at least one spread back to an open fragment, so none is left
                    // without a mark.
                    for (auto it = from; it != stack.end(); ++it) {
                        cyclic_.insert(*it);
                    }
                }
                if (too_deep) {
                    break;
                }
            }
            stack.pop_back();
            marks[f] = Mark::Done;
        };
        for (const FragmentDefinition& f : doc_.fragments) {
            if (marks.count(&f) == 0 && !too_deep) {
                dfs(dfs, &f);
            }
        }
        if (too_deep) {
            for (const FragmentDefinition& f : doc_.fragments) {
                cyclic_.insert(&f);  // no expansion through fragments from here on
            }
        }
    }

    // Sets def on the innermost named node, as the schema's own types have it, so that named().def
    // works for variable types too. Returns nullptr after reporting an unknown name.
    const TypeDef* resolve_type(TypeRef& t) {
        if (t.kind != TypeRef::Kind::Named) {
            return resolve_type(*t.of);
        }
        t.def = schema_.type(t.name);
        if (t.def == nullptr) {
            add("Unknown type " + q(t.name) + ".", t.loc);
        }
        return t.def;
    }

    void visit_operation(OperationDefinition& op) {
        const char* kind = op.type == OperationType::Query      ? "query"
                           : op.type == OperationType::Mutation ? "mutation"
                                                                : "subscription";
        op.root = schema_.root(op.type);
        // Without a root type there is nothing to look the fields up in, so the rest of the
        // operation is left unchecked.
        if (op.root == nullptr) {
            add(std::string("Schema is not configured to execute ") + kind + " operation.", op.loc);
            return;
        }
        UnitInfo info;
        std::string upper = kind;
        // Directive locations are written in capitals: "query" becomes "QUERY".
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        visit_directives(op.directives, upper, info);

        // One variable with an unusable type turns off the position checks for the whole
        // operation, so that a single mistake does not bring on a row of type errors.
        bool variables_ok = true;
        std::unordered_map<std::string_view, const VariableDefinition*> defs;
        for (VariableDefinition& v : op.variables) {
            // The first definition stays in defs and is the one that uses are checked against. The
            // duplicate still has its own type and default checked below.
            if (!defs.emplace(v.name, &v).second) {
                add("There can be only one variable named \"$" + std::string(v.name) + "\".", v.loc);
            }
            const TypeDef* t = resolve_type(v.type);
            if (t == nullptr) {
                variables_ok = false;
                continue;
            }
            if (!t->is_input()) {
                variables_ok = false;
                add("Variable \"$" + std::string(v.name) + "\" cannot be non-input type " +
                        q(type_to_string(v.type)) + ".",
                    v.type.loc);
                continue;
            }
            visit_directives(v.directives, "VARIABLE_DEFINITION", info);
            if (v.default_value) {
                nlohmann::json out;
                LiteralError le;
                // Run only to find errors; the converted value is thrown away.
                if (coerce_literal(*v.default_value, v.type, nullptr, out, le) == Coerced::Error) {
                    add("Variable \"$" + std::string(v.name) + "\" has invalid default value: " +
                            le.message,
                        le.loc);
                }
            }
        }

        visit(op.selections, op.root, info, 0);

        // Fragments reachable from this operation.
        std::vector<const FragmentDefinition*> reached;
        // Keeps a fragment from being queued twice, which also ends the search when fragments form
        // a cycle.
        std::unordered_set<const FragmentDefinition*> seen;
        auto reach = [&](const UnitInfo& u) {
            for (const SpreadUse& s : u.spreads) {
                if (seen.insert(s.fragment).second) {
                    reached.push_back(s.fragment);
                }
            }
        };
        reach(info);
        // The list grows while it is being worked through, so it is indexed and its size read
        // again each time; iterators would be invalidated by the growth.
        for (std::size_t i = 0; i < reached.size(); ++i) {
            reach(fragment_info_[reached[i]]);
        }
        used_fragments_.insert(reached.begin(), reached.end());

        std::unordered_set<std::string_view> used;
        std::unordered_set<std::string_view> page_vars;
        // Run for the operation and each reached fragment against this operation's definitions. A
        // fragment using $id is fine in an operation that defines it and an error in another that
        // does not.
        auto check_usages = [&](const UnitInfo& u) {
            for (const VarUsage& use : u.usages) {
                used.insert(use.name);
                auto it = defs.find(use.name);
                if (it == defs.end()) {
                    add("Variable \"$" + std::string(use.name) + "\" is not defined" +
                            (op.name.empty() ? std::string() : " by operation " + q(op.name)) + ".",
                        use.loc, op.loc);
                    continue;
                }
                // Uses without an expected type, such as those below an unknown argument, count as
                // used but have no type to compare with.
                if (variables_ok && use.expected != nullptr && use.expected->named().def != nullptr) {
                    check_position(*it->second, use);
                }
            }
            page_vars.insert(u.page_vars.begin(), u.page_vars.end());
        };
        check_usages(info);
        for (const FragmentDefinition* f : reached) {
            check_usages(fragment_info_[f]);
        }
        for (const VariableDefinition& v : op.variables) {
            if (used.count(v.name) == 0) {
                add("Variable \"$" + std::string(v.name) + "\" is never used" +
                        (op.name.empty() ? std::string() : " in operation " + q(op.name)) + ".",
                    v.loc);
            }
            // A literal page size is checked during the walk; for a variable the operation carries
            // the name along so that its value can be checked once it is known. Names are added in
            // the order in which the variables are defined.
            if (page_vars.count(v.name) != 0) {
                op.page_size_variables.push_back(v.name);
            }
        }

        Totals t = totals(info);
        // Zero fields fail as well as two. Fields that come in through fragments at the top level
        // are counted, as is __typename.
        if (op.type == OperationType::Subscription && t.top_fields != 1) {
            add((op.name.empty() ? std::string("Anonymous Subscription")
                                 : "Subscription " + q(op.name)) +
                    " must select only one top level field.",
                op.loc);
        }
        // The limits are inclusive: a depth equal to the maximum passes. The figures include
        // expanded fragments, so splitting a query into fragments does not lower them.
        if (t.depth > limits_.max_query_depth) {
            add("Query depth " + std::to_string(t.depth) + " exceeds the maximum depth of " +
                    std::to_string(limits_.max_query_depth) + ".",
                op.loc);
        }
        if (t.top_fields > limits_.max_root_fields) {
            add("Operation selects " + std::to_string(t.top_fields) +
                    " root fields; the maximum is " + std::to_string(limits_.max_root_fields) + ".",
                op.loc);
        }
        if (t.aliases > limits_.max_aliases) {
            add("Operation uses " + std::to_string(t.aliases) + " aliases; the maximum is " +
                    std::to_string(limits_.max_aliases) + ".",
                op.loc);
        }
    }

    // A nullable variable may fill a non-null position if a default can step in for a missing
    // value; the outer "!" is then left out of the comparison. `$n: Int = 10` fits Int! this way,
    // while `$n: Int = null` does so only where the position has its own default.
    void check_position(const VariableDefinition& def, const VarUsage& use) {
        const TypeRef* expected = use.expected;
        if (expected->non_null() && !def.type.non_null()) {
            bool var_default = def.default_value && def.default_value->kind != ValueKind::Null;
            if (!var_default && !use.position_has_default) {
                fail_position(def, use);
                return;
            }
            expected = expected->of.get();
        }
        if (!is_subtype(def.type, *expected)) {
            fail_position(def, use);
        }
    }

    void fail_position(const VariableDefinition& def, const VarUsage& use) {
        add("Variable \"$" + std::string(def.name) + "\" of type " + q(type_to_string(def.type)) +
                " used in position expecting type " + q(type_to_string(*use.expected)) + ".",
            def.loc, use.loc);
    }

    // Depth, aliases and top-level fields of a unit with its fragments expanded. Fragments are
    // memoized, so repeated spreads cost nothing; cycles were cut before.
    Totals totals(const UnitInfo& u) {
        // Starts with the unit's own figures and adds those of each spread.
        Totals t{u.depth, u.aliases, u.top_fields};
        for (const SpreadUse& s : u.spreads) {
            if (cyclic_.count(s.fragment) != 0) {
                continue;
            }
            Totals f = fragment_totals(s.fragment);
            // Depth counts from the spread: a fragment 3 deep that is spread at depth 2 reaches 5.
            // A fragment without any fields adds no depth.
            t.depth = std::max(t.depth, f.depth == 0 ? 0 : s.depth + f.depth);
            t.aliases = add_sat(t.aliases, f.aliases);
            // The fields at the top of a fragment are root fields only if the spread is at the top
            // level too. The test holds through nested spreads, since depth starts at 0 again in
            // each fragment.
            if (s.top_level) {
                t.top_fields = add_sat(t.top_fields, f.top_fields);
            }
        }
        return t;
    }

    // Results depend on cyclic_, so nothing may be stored here before check_fragment_cycles is
    // done. They are then kept for all operations of the document.
    Totals fragment_totals(const FragmentDefinition* f) {
        if (auto it = totals_.find(f); it != totals_.end()) {
            return it->second;
        }
        Totals t = totals(fragment_info_[f]);
        totals_.emplace(f, t);
        return t;
    }

    // Shared by all places that take directives. `location` has to be spelled as in the schema's
    // directive definitions.
    void visit_directives(std::vector<Directive>& dirs, const std::string& location, UnitInfo& u) {
        std::unordered_set<std::string_view> seen;
        for (Directive& d : dirs) {
            const DirectiveDef* def = schema_.directive(d.name);
            if (def == nullptr) {
                add("Unknown directive \"@" + std::string(d.name) + "\".", d.loc);
                continue;
            }
            // A misplaced directive is still checked for repetition and arguments, so several
            // faults can show at once.
            if (!def->allowed_on(location)) {
                add("Directive \"@" + std::string(d.name) + "\" may not be used on " + location + ".",
                    d.loc);
            }
            // A repeatable directive is never entered in the set because the first half of the
            // test already decides.
            if (!def->repeatable && !seen.insert(d.name).second) {
                add("The directive \"@" + std::string(d.name) +
                        "\" can only be used once at this location.",
                    d.loc);
            }
            visit_arguments(d.arguments, def->args, "directive \"@" + std::string(d.name) + "\"",
                            "Directive \"@" + std::string(d.name) + "\"", d.loc, false, u);
        }
    }

    // Serves fields and directives alike. `owner` is worded for the middle of a sentence and
    // `owner_title` for its start; `at` is where a missing argument is reported, as it has no
    // place of its own.
    void visit_arguments(std::vector<Argument>& args, const std::vector<InputValueDef>& defs,
                         const std::string& owner, const std::string& owner_title, Location at,
                         bool on_field, UnitInfo& u) {
        for (std::size_t i = 0; i < args.size(); ++i) {
            Argument& a = args[i];
            // Compares with every earlier argument, so three of one name give three errors: one
            // for the second and two for the third.
            for (std::size_t j = 0; j < i; ++j) {
                if (args[j].name == a.name) {
                    add("There can be only one argument named " + q(a.name) + ".", args[j].loc, a.loc);
                }
            }
            const InputValueDef* def = nullptr;
            for (const InputValueDef& d : defs) {
                if (d.name == a.name) {
                    def = &d;
                }
            }
            if (def == nullptr) {
                add("Unknown argument " + q(a.name) + " on " + owner + ".", a.loc);
                // Variables inside an unknown argument still count as used, so they do not also
                // draw a "never used" error. They get no expected type, as there is none.
                collect_variables(a.value, nullptr, false, u);
                continue;
            }
            check_value(a.value, *def->type, def->default_value != nullptr, u);
            if (on_field && is_page_size_argument(a.name)) {
                if (a.value.kind == ValueKind::Variable) {
                    u.page_vars.push_back(a.value.text);
                } else if (a.value.kind == ValueKind::Int) {
                    // Parsed without exceptions. An integer too large for 64 bits becomes a
                    // floating point number, so 99999999999999999999 still compares as too large
                    // and does not wrap to a small value.
                    nlohmann::json n = nlohmann::json::parse(a.value.text, nullptr, false);
                    if (n.is_number() && n.get<double>() > static_cast<double>(limits_.max_page_size)) {
                        add("Argument " + q(a.name) + " exceeds the maximum page size of " +
                                std::to_string(limits_.max_page_size) + ".",
                            a.value.loc);
                    }
                }
            }
        }
        // An argument is required when its type is non-null and it has no default. Looking at
        // definitions rather than at what was written is what finds missing ones.
        for (const InputValueDef& d : defs) {
            if (!d.type->non_null() || d.default_value != nullptr) {
                continue;
            }
            bool given = std::any_of(args.begin(), args.end(),
                                     [&](const Argument& a) { return a.name == d.name; });
            if (!given) {
                add(owner_title + " argument " + q(d.name) + " of type " +
                        q(type_to_string(*d.type)) + " is required, but it was not provided.",
                    at);
            }
        }
    }

    // Handles the two sides of a value: variables are noted for the later check per operation, and
    // literal parts are tested against the type now. The converted result is not kept.
    void check_value(const Value& v, const TypeRef& type, bool has_default, UnitInfo& u) {
        collect_variables(v, &type, has_default, u);
        nlohmann::json out;
        LiteralError le;
        if (coerce_literal(v, type, nullptr, out, le) == Coerced::Error) {
            add(le.message, le.loc);
        }
    }

    // Follows a value and its expected type downwards together. A nullptr type means that the
    // structure no longer matches or was never known; variables are then noted without a type.
    void collect_variables(const Value& v, const TypeRef* type, bool has_default, UnitInfo& u) {
        switch (v.kind) {
            case ValueKind::Variable: u.usages.push_back({v.text, v.loc, type, has_default}); return;
            case ValueKind::List: {
                const TypeRef* item = nullptr;
                // nullable() removes an outer "!" first, so [Int]! and [Int] both give Int for the
                // items. If no list is expected, the items have no known type.
                if (type != nullptr && type->nullable().kind == TypeRef::Kind::List) {
                    item = type->nullable().of.get();
                }
                for (const Value& i : v.items) {
                    // An item of a list has no default of its own, even if the argument as a whole
                    // has one.
                    collect_variables(i, item, false, u);
                }
                return;
            }
            case ValueKind::Object: {
                const TypeDef* def = type != nullptr ? type->named().def : nullptr;
                for (std::size_t i = 0; i < v.fields.size(); ++i) {
                    const ObjectField& f = v.fields[i];
                    for (std::size_t j = 0; j < i; ++j) {
                        if (v.fields[j].name == f.name) {
                            add("There can be only one input field named " + q(f.name) + ".",
                                v.fields[j].loc, f.loc);
                        }
                    }
                    const InputValueDef* fd = nullptr;
                    // Fields are matched only if the object stands directly where an input object
                    // is expected. named() alone would look through a list wrapper as well.
                    if (def != nullptr && def->kind == TypeKind::InputObject &&
                        type->nullable().kind == TypeRef::Kind::Named) {
                        fd = def->input_field(f.name);
                    }
                    collect_variables(f.value, fd != nullptr ? fd->type : nullptr,
                                      fd != nullptr && fd->default_value != nullptr, u);
                }
                return;
            }
            default: return;
        }
    }

    // Walks one selection set whose fields belong to `parent`. Only fields add to the depth;
    // fragments pass it on unchanged because they do not nest the result.
    void visit(std::vector<Selection>& sels, const TypeDef* parent, UnitInfo& u, std::uint32_t depth) {
        for (Selection& s : sels) {
            switch (s.kind) {
                case SelectionKind::Field: visit_field(s, parent, u, depth); break;
                case SelectionKind::InlineFragment: {
                    visit_directives(s.directives, "INLINE_FRAGMENT", u);
                    // Without a type condition the fragment applies to the type around it.
                    const TypeDef* cond = parent;
                    if (!s.type_condition.empty()) {
                        cond = schema_.type(s.type_condition);
                        if (cond == nullptr) {
                            add("Unknown type " + q(s.type_condition) + ".", s.loc);
                            // Leaves the switch, so the fragment's body is not walked, while the
                            // selections after it still are.
                            break;
                        }
                        if (!cond->is_composite()) {
                            add("Fragment cannot condition on non composite type " +
                                    q(s.type_condition) + ".",
                                s.loc);
                            break;
                        }
                        if (!types_overlap(parent, cond)) {
                            add("Fragment cannot be spread here as objects of type " + q(parent->name) +
                                    " can never be of type " + q(cond->name) + ".",
                                s.loc);
                            break;
                        }
                        s.condition = cond;
                    }
                    visit(s.selections, cond, u, depth);
                    break;
                }
                case SelectionKind::FragmentSpread: {
                    visit_directives(s.directives, "FRAGMENT_SPREAD", u);
                    auto it = fragments_.find(s.name);
                    if (it == fragments_.end()) {
                        add("Unknown fragment " + q(s.name) + ".", s.loc);
                        break;
                    }
                    const FragmentDefinition* f = it->second;
                    // A target whose own condition was bad is accepted here, as that was reported
                    // at its definition.
                    if (f->condition != nullptr && !types_overlap(parent, f->condition)) {
                        add("Fragment " + q(s.name) + " cannot be spread here as objects of type " +
                                q(parent->name) + " can never be of type " + q(f->condition->name) +
                                ".",
                            s.loc);
                        break;
                    }
                    // Set only for an accepted spread. Collecting fields for the conflict check
                    // and adding up totals both ignore rejected ones.
                    s.fragment = f;
                    u.spreads.push_back({f, depth, depth == 0});
                    break;
                }
            }
        }
        // Comes after the loop because it reads the field, condition and fragment that the loop
        // stores in the selections.
        check_conflicts(sels, parent);
    }

    // Counts first and looks up afterwards, so unknown fields also weigh towards the limits. `{ a
    // { b } }` has depth 2: a is met at depth 0 and counts as 1, b as 2.
    void visit_field(Selection& s, const TypeDef* parent, UnitInfo& u, std::uint32_t depth) {
        visit_directives(s.directives, "FIELD", u);
        if (!s.alias.empty()) {
            u.aliases = add_sat(u.aliases, 1);
        }
        if (depth == 0) {
            u.top_fields = add_sat(u.top_fields, 1);
        }
        u.depth = std::max(u.depth, depth + 1);

        const FieldDef* fd = nullptr;
        // Handled before the ordinary lookup because it is valid on any composite type, including
        // a union, which has no fields of its own.
        if (s.name == "__typename") {
            s.meta = MetaField::Typename;
            fd = schema_.meta_field(MetaField::Typename);
        } else if ((s.name == "__schema" || s.name == "__type") && parent == schema_.query_type()) {
            if (!limits_.allow_introspection) {
                add("GraphQL introspection is not allowed, but the query contained __schema or "
                    "__type.",
                    s.loc);
                return;
            }
            s.meta = s.name == "__schema" ? MetaField::Schema : MetaField::Type;
            // Reached only for fields of the query type; under another parent these names go
            // through the ordinary lookup below.
            fd = schema_.meta_field(s.meta);
        } else {
            fd = parent->field(s.name);
        }
        if (fd == nullptr) {
            add("Cannot query field " + q(s.name) + " on type " + q(parent->name) + ".", s.loc);
            return;
        }
        // Stays nullptr for fields that were refused, and the conflict check skips those.
        s.field = fd;
        visit_arguments(s.arguments, fd->args,
                        "field \"" + std::string(parent->name) + "." + std::string(s.name) + "\"",
                        "Field " + q(s.name), s.loc, true, u);
        const TypeDef* named = fd->type->named().def;
        // Linking the schema gave each field type its definition, so this is not nullptr. A leaf
        // must have no selection set and a composite type must have one.
        if (named->is_leaf()) {
            if (s.has_selection_set) {
                add("Field " + q(s.name) + " must not have a selection since type " +
                        q(type_to_string(*fd->type)) + " has no subfields.",
                    s.loc);
            }
            return;
        }
        if (!s.has_selection_set) {
            add("Field " + q(s.name) + " of type " + q(type_to_string(*fd->type)) +
                    " must have a selection of subfields. Did you mean \"" + std::string(s.name) +
                    " { ... }\"?",
                s.loc);
            return;
        }
        visit(s.selections, named, u, depth + 1);
    }

    struct Collected {
        const Selection* field;
        // The type the field was selected on, which may be a fragment's condition and not the type
        // around it.
        const TypeDef* parent;
    };

    // Flattens a selection set by response key, looking through fragments but not into the fields'
    // own selections; those are checked when they are visited.
    void collect(const std::vector<Selection>& sels, const TypeDef* parent,
                 std::unordered_map<std::string_view, std::vector<Collected>>& out,
                 std::unordered_set<const FragmentDefinition*>& expanded, std::uint32_t nesting) {
        if (nesting > limits_.max_nesting) {
            return;
        }
        for (const Selection& s : sels) {
            if (s.kind == SelectionKind::Field) {
                if (s.field != nullptr) {
                    out[s.response_key()].push_back({&s, parent});
                }
            } else if (s.kind == SelectionKind::InlineFragment) {
                // A condition that was never set falls back to the surrounding type. Fields in a
                // rejected fragment were not resolved, so they drop out above.
                collect(s.selections, s.condition != nullptr ? s.condition : parent, out, expanded,
                        nesting + 1);
            } else if (s.fragment != nullptr && s.fragment->condition != nullptr &&
                       cyclic_.count(s.fragment) == 0 && expanded.insert(s.fragment).second) {
                // Each fragment is expanded once per check. That also ends the walk around a cycle
                // while fragment bodies are being visited, when cyclic_ is still empty.
                collect(s.fragment->selections, s.fragment->condition, out, expanded, nesting + 1);
            }
        }
    }

    // Two fields answering under one response key must be the same field with the same
    // arguments, unless they apply to distinct object types.
    void check_conflicts(const std::vector<Selection>& sels, const TypeDef* parent) {
        // A lone selection has nothing beside it to conflict with; what lies inside it is checked
        // as a selection set of its own.
        if (sels.size() < 2) {
            return;
        }
        std::unordered_map<std::string_view, std::vector<Collected>> fields;
        std::unordered_set<const FragmentDefinition*> expanded;
        collect(sels, parent, fields, expanded, 0);
        // Entries are compared with the first one in their list. The map has no fixed order, so
        // neither has the order of errors for different keys.
        for (const auto& [key, list] : fields) {
            const Collected& a = list.front();
            for (std::size_t i = 1; i < list.size(); ++i) {
                const Collected& b = list[i];
                if (a.field == b.field) {
                    continue;
                }
                // One object cannot be of two object types, so `... on Task { a: title }` and `...
                // on Note { a: body }` never answer together. With an interface on either side
                // both could apply, and the fields must agree.
                bool exclusive = a.parent != b.parent && a.parent->kind == TypeKind::Object &&
                                 b.parent->kind == TypeKind::Object;
                if (exclusive) {
                    continue;
                }
                std::string reason;
                if (a.field->name != b.field->name) {
                    reason = q(a.field->name) + " and " + q(b.field->name) + " are different fields";
                } else if (!same_arguments(a.field->arguments, b.field->arguments)) {
                    reason = "they have differing arguments";
                } else {
                    continue;
                }
                // A pair inside a fragment is found again when an enclosing selection set expands
                // that fragment, so reported pairs are remembered for the whole document.
                if (reported_conflicts_.insert({a.field, b.field}).second) {
                    add("Fields " + q(key) + " conflict because " + reason +
                            ". Use different aliases on the fields to fetch both if this was "
                            "intentional.",
                        a.field->loc, b.field->loc);
                }
            }
        }
    }

    struct PairHash {
        std::size_t operator()(const std::pair<const Selection*, const Selection*>& p) const {
            // The shift makes the hash depend on the order within the pair, as equality does.
            return std::hash<const void*>()(p.first) ^ (std::hash<const void*>()(p.second) << 1);
        }
    };

    const Schema& schema_;
    // Not const: the walk stores what it resolves in the document.
    Document& doc_;
    const Limits& limits_;
    std::vector<GraphQLError> errors_;
    std::unordered_map<std::string_view, const FragmentDefinition*> fragments_;
    // Complete once the fragment bodies have been walked, and only read from then on.
    std::unordered_map<const FragmentDefinition*, UnitInfo> fragment_info_;
    // Fragments not to be expanded: members of a cycle, or all of them when spreads are nested too
    // deeply.
    std::unordered_set<const FragmentDefinition*> cyclic_;
    std::unordered_set<const FragmentDefinition*> used_fragments_;
    std::unordered_map<const FragmentDefinition*, Totals> totals_;
    std::unordered_set<std::pair<const Selection*, const Selection*>, PairHash> reported_conflicts_;
};

}  // namespace

// An empty result means that no rule was broken. With errors present the document may be annotated
// only in part, and pointers stored in it lead into the schema, which has to outlive it.
std::vector<GraphQLError> validate(const Schema& schema, Document& doc, const Limits& limits) {
    return Validator(schema, doc, limits).run();
}

}  // namespace qv::graphql
