/*
 * Answers introspection queries from JSON prepared ahead of time. build() walks the schema once
 * and copies what it needs into a Data object, which the resolvers registered at the end share and
 * search. A type reference in a result carries the type's kind and name but not its fields. When a
 * query goes deeper, the resolver reads the name from the parent JSON and looks up the lists
 * stored for it, so types that refer to each other need no endless nesting.
 */
#include "graphql/introspection.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "graphql/printer.h"
#include "graphql/resolvers.h"

namespace qv::graphql {

namespace {

using json = nlohmann::json;

// A list stays null when the type's kind has no such list, while a kind that has it gets an array
// even if that is empty: a scalar answers null for interfaces, an object that implements none
// answers []. The _all lists include deprecated entries, the _current ones leave them out.
struct TypeLists {
    json fields_all = nullptr;
    json fields_current = nullptr;
    json enum_all = nullptr;
    json enum_current = nullptr;
    json inputs_all = nullptr;
    json inputs_current = nullptr;
    json interfaces = nullptr;
    json possible = nullptr;
};

// Both maps are keyed by type name and filled in the same loop of build(), so a name is in both or
// in neither.
struct Data {
    json schema;
    std::unordered_map<std::string, json> named;
    std::unordered_map<std::string, TypeLists> lists;
};

// A missing and an empty description look the same to the client: both are null.
json text_or_null(std::string_view s) { return s.empty() ? json(nullptr) : json(std::string(s)); }

const char* kind_name(TypeKind k) {
    switch (k) {
        case TypeKind::Scalar: return "SCALAR";
        case TypeKind::Object: return "OBJECT";
        case TypeKind::Interface: return "INTERFACE";
        case TypeKind::Union: return "UNION";
        case TypeKind::Enum: return "ENUM";
        case TypeKind::InputObject: return "INPUT_OBJECT";
    }
    return "SCALAR";
}

json named_type(const TypeDef& t) {
    return {{"kind", kind_name(t.kind)},
            {"name", std::string(t.name)},
            {"description", text_or_null(t.description)},
            {"specifiedByURL", nullptr},
            {"ofType", nullptr}};
}

// Peels list and non-null layers from the outside in until a named type ends the recursion.
// [Int!]! becomes NON_NULL, then LIST, then NON_NULL, then Int, each inside the ofType of the one
// before.
json type_ref(const TypeRef& ref) {
    if (ref.kind == TypeRef::Kind::Named) {
        return named_type(*ref.def);
    }
    return {{"kind", ref.kind == TypeRef::Kind::List ? "LIST" : "NON_NULL"},
            {"name", nullptr},
            {"description", nullptr},
            {"specifiedByURL", nullptr},
            {"ofType", type_ref(*ref.of)}};
}

// The default is the text made by print_value(), so it is a JSON string even for a number or a
// list. Null means there is no default.
json input_value(const InputValueDef& v) {
    return {{"name", std::string(v.name)},
            {"description", text_or_null(v.description)},
            {"type", type_ref(*v.type)},
            {"defaultValue", v.default_value ? json(print_value(*v.default_value)) : json(nullptr)},
            {"isDeprecated", v.deprecated},
            {"deprecationReason", text_or_null(v.deprecation_reason)}};
}

json input_values(const std::vector<InputValueDef>& values, bool include_deprecated) {
    json out = json::array();
    for (const auto& v : values) {
        if (include_deprecated || !v.deprecated) {
            out.push_back(input_value(v));
        }
    }
    return out;
}

// This type carries the __schema and __type resolvers registered below. Skipping it keeps it out
// of the types list and out of lookups by name.
bool hidden(const TypeDef& t) { return t.name == "__MetaFields"; }

std::shared_ptr<const Data> build(const Schema& schema) {
    auto d = std::make_shared<Data>();
    json types = json::array();
    for (const TypeDef* t : schema.types()) {
        if (hidden(*t)) {
            continue;
        }
        const std::string name(t->name);
        d->named[name] = named_type(*t);
        types.push_back(d->named[name]);
        TypeLists& l = d->lists[name];
        if (t->kind == TypeKind::Object || t->kind == TypeKind::Interface) {
            l.fields_all = json::array();
            l.fields_current = json::array();
            for (const FieldDef& f : t->fields) {
                json fj = {{"name", std::string(f.name)},
                           {"description", text_or_null(f.description)},
                           {"args", input_values(f.args, false)},
                           {"type", type_ref(*f.type)},
                           {"isDeprecated", f.deprecated},
                           {"deprecationReason", text_or_null(f.deprecation_reason)}};
                // Copy first, move second: in the other order the current list would receive a
                // moved-from value.
                if (!f.deprecated) {
                    l.fields_current.push_back(fj);
                }
                l.fields_all.push_back(std::move(fj));
            }
            l.interfaces = json::array();
            for (const TypeDef* i : t->interfaces) {
                l.interfaces.push_back(named_type(*i));
            }
        }
        if (t->is_abstract()) {
            l.possible = json::array();
            for (const TypeDef* p : t->possible_types) {
                l.possible.push_back(named_type(*p));
            }
        }
        if (t->kind == TypeKind::Enum) {
            l.enum_all = json::array();
            l.enum_current = json::array();
            for (const EnumValueDef& e : t->enum_values) {
                json ej = {{"name", std::string(e.name)},
                           {"description", text_or_null(e.description)},
                           {"isDeprecated", e.deprecated},
                           {"deprecationReason", text_or_null(e.deprecation_reason)}};
                if (!e.deprecated) {
                    l.enum_current.push_back(ej);
                }
                l.enum_all.push_back(std::move(ej));
            }
        }
        if (t->kind == TypeKind::InputObject) {
            l.inputs_all = input_values(t->input_fields, true);
            l.inputs_current = input_values(t->input_fields, false);
        }
    }
    json directives = json::array();
    for (const DirectiveDef& dir : schema.directives()) {
        json locations = json::array();
        for (auto loc : dir.locations) {
            locations.push_back(std::string(loc));
        }
        directives.push_back({{"name", std::string(dir.name)},
                              {"description", text_or_null(dir.description)},
                              {"isRepeatable", dir.repeatable},
                              {"locations", std::move(locations)},
                              {"args", input_values(dir.args, false)}});
    }
    // A root operation type that the schema does not define is reported as null.
    auto root = [&](const TypeDef* t) { return t == nullptr ? json(nullptr) : named_type(*t); };
    d->schema = {{"description", nullptr},
                 {"types", std::move(types)},
                 {"queryType", root(schema.query_type())},
                 {"mutationType", root(schema.mutation_type())},
                 {"subscriptionType", root(schema.subscription_type())},
                 {"directives", std::move(directives)}};
    return d;
}

// Finds the lists for the type JSON a query is standing on. The result is nullptr for list and
// non-null wrappers, whose name is null, and for names not in the map. The pointer is valid as
// long as d lives, since the maps do not change after build().
const TypeLists* lists_of(const Data& d, const json& parent) {
    auto name = parent.find("name");
    if (name == parent.end() || !name->is_string()) {
        return nullptr;
    }
    auto it = d.lists.find(name->get_ref<const std::string&>());
    return it == d.lists.end() ? nullptr : &it->second;
}

// A missing or non-boolean argument counts as false, so deprecated entries appear only on request.
bool include_deprecated(const ResolveParams& p) {
    auto it = p.args.find("includeDeprecated");
    return it != p.args.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// The description is a snapshot, so later changes to the schema would not show up in it. Each
// closure holds a shared_ptr to it, which keeps the JSON alive for as long as a resolver that
// refers to it exists.
void install_introspection(Resolvers& r) {
    std::shared_ptr<const Data> d = build(r.schema());
    // Makes the resolver for one list field. The two member pointers choose the list with or
    // without deprecated entries; interfaces and possibleTypes pass the same pointer twice, so
    // includeDeprecated has no effect there.
    auto list = [d](json TypeLists::*all, json TypeLists::*current) {
        return [d, all, current](const ResolveParams& p) {
            const TypeLists* l = lists_of(*d, p.parent);
            if (l == nullptr) {
                return FieldValue::null();
            }
            return FieldValue::borrow(include_deprecated(p) ? l->*all : l->*current);
        };
    };
    // Registration cannot fail: these types and fields are part of every schema.
    (void)r.field("__MetaFields", "__schema",
                  [d](const ResolveParams&) { return FieldValue::borrow(d->schema); });
    (void)r.field("__MetaFields", "__type", [d](const ResolveParams& p) {
        // An unknown type name gives null, not an error.
        auto it = d->named.find(p.args.value("name", std::string()));
        return it == d->named.end() ? FieldValue::null() : FieldValue::borrow(it->second);
    });
    (void)r.field("__Type", "fields", list(&TypeLists::fields_all, &TypeLists::fields_current));
    (void)r.field("__Type", "enumValues", list(&TypeLists::enum_all, &TypeLists::enum_current));
    (void)r.field("__Type", "inputFields", list(&TypeLists::inputs_all, &TypeLists::inputs_current));
    (void)r.field("__Type", "interfaces", list(&TypeLists::interfaces, &TypeLists::interfaces));
    (void)r.field("__Type", "possibleTypes", list(&TypeLists::possible, &TypeLists::possible));
}

}  // namespace qv::graphql
