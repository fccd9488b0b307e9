/*
 * Turns schema definition text into an immutable Schema. The built-in definitions and the caller's
 * text are parsed into two documents that the Schema keeps, because the type and field entries
 * point into them rather than copying. The Builder then works in two phases: it registers the
 * types of both documents by name, built-ins first, and after that links names to types, so a
 * definition may refer to one written further down. Root types are picked last, and after that the
 * lookup methods only read. The first error ends the build and no Schema is returned.
 */
#include "graphql/schema.h"

#include <algorithm>
#include <utility>

#include "graphql/limits.h"
#include "graphql/parser.h"

namespace qv::graphql {

namespace {

// Goes through the same parser and Builder as the caller's text, so introspection types and
// directives are found by the ordinary lookups. Names starting with "__" are accepted here because
// the Builder is told that these definitions are built in.
constexpr std::string_view kBuiltins = R"(
"The `Int` scalar type represents non-fractional signed whole numeric values between -(2^31) and 2^31 - 1."
scalar Int
"The `Float` scalar type represents signed double-precision fractional values."
scalar Float
"The `String` scalar type represents textual data, represented as UTF-8 character sequences."
scalar String
"The `Boolean` scalar type represents `true` or `false`."
scalar Boolean
"The `ID` scalar type represents a unique identifier, serialized as a string."
scalar ID
"An ISO 8601 date and time in UTC with milliseconds, such as 2024-05-01T09:30:00.000Z."
scalar DateTime
"Binary data as base64 text."
scalar Uint8Array
"Any JSON value."
scalar JSON

"Directs the executor to skip this field or fragment when the `if` argument is true."
directive @skip(if: Boolean!) on FIELD | FRAGMENT_SPREAD | INLINE_FRAGMENT
"Directs the executor to include this field or fragment only when the `if` argument is true."
directive @include(if: Boolean!) on FIELD | FRAGMENT_SPREAD | INLINE_FRAGMENT
"Marks an element of a GraphQL schema as no longer supported."
directive @deprecated(reason: String = "No longer supported") on FIELD_DEFINITION | ARGUMENT_DEFINITION | INPUT_FIELD_DEFINITION | ENUM_VALUE

type __Schema {
  description: String
  types: [__Type!]!
  queryType: __Type!
  mutationType: __Type
  subscriptionType: __Type
  directives: [__Directive!]!
}
type __Type {
  kind: __TypeKind!
  name: String
  description: String
  specifiedByURL: String
  fields(includeDeprecated: Boolean = false): [__Field!]
  interfaces: [__Type!]
  possibleTypes: [__Type!]
  enumValues(includeDeprecated: Boolean = false): [__EnumValue!]
  inputFields(includeDeprecated: Boolean = false): [__InputValue!]
  ofType: __Type
}
type __Field {
  name: String!
  description: String
  args(includeDeprecated: Boolean = false): [__InputValue!]!
  type: __Type!
  isDeprecated: Boolean!
  deprecationReason: String
}
type __InputValue {
  name: String!
  description: String
  type: __Type!
  defaultValue: String
  isDeprecated: Boolean!
  deprecationReason: String
}
type __EnumValue {
  name: String!
  description: String
  isDeprecated: Boolean!
  deprecationReason: String
}
type __Directive {
  name: String!
  description: String
  isRepeatable: Boolean!
  locations: [__DirectiveLocation!]!
  args(includeDeprecated: Boolean = false): [__InputValue!]!
}
"Fields every selection may ask for without the type defining them."
type __MetaFields {
  __typename: String!
  __schema: __Schema!
  __type(name: String!): __Type
}
enum __TypeKind { SCALAR OBJECT INTERFACE UNION ENUM INPUT_OBJECT LIST NON_NULL }
enum __DirectiveLocation {
  QUERY MUTATION SUBSCRIPTION FIELD FRAGMENT_DEFINITION FRAGMENT_SPREAD INLINE_FRAGMENT
  VARIABLE_DEFINITION SCHEMA SCALAR OBJECT FIELD_DEFINITION ARGUMENT_DEFINITION INTERFACE UNION
  ENUM ENUM_VALUE INPUT_OBJECT INPUT_FIELD_DEFINITION
}
)";

// Used for built-in scalars only. A scalar added to the text above without an entry in this table
// becomes Custom.
ScalarKind scalar_kind(std::string_view name) {
    static constexpr std::pair<std::string_view, ScalarKind> kKinds[] = {
        {"Int", ScalarKind::Int},           {"Float", ScalarKind::Float},
        {"String", ScalarKind::String},     {"Boolean", ScalarKind::Boolean},
        {"ID", ScalarKind::ID},             {"DateTime", ScalarKind::DateTime},
        {"Uint8Array", ScalarKind::Uint8Array}, {"JSON", ScalarKind::JSON},
    };
    for (const auto& [n, k] : kKinds) {
        if (n == name) {
            return k;
        }
    }
    return ScalarKind::Custom;
}

std::string at(Location loc) {
    return std::to_string(loc.line) + ":" + std::to_string(loc.column) + ": ";
}

}  // namespace

// The pointer leads into args, so it is good only while that vector is left unchanged.
const InputValueDef* FieldDef::arg(std::string_view arg_name) const {
    for (const auto& a : args) {
        if (a.name == arg_name) {
            return &a;
        }
    }
    return nullptr;
}

const InputValueDef* DirectiveDef::arg(std::string_view arg_name) const {
    for (const auto& a : args) {
        if (a.name == arg_name) {
            return &a;
        }
    }
    return nullptr;
}

bool DirectiveDef::allowed_on(std::string_view location) const {
    return std::find(locations.begin(), locations.end(), location) != locations.end();
}

// field_index holds positions in fields, so the two must change together: reordering or removing a
// field without rebuilding the index would return the wrong one.
const FieldDef* TypeDef::field(std::string_view field_name) const {
    auto it = field_index.find(field_name);
    return it == field_index.end() ? nullptr : &fields[it->second];
}

// A linear scan that link_type also uses while the list is still growing, to spot a name that was
// already added.
const InputValueDef* TypeDef::input_field(std::string_view field_name) const {
    for (const auto& f : input_fields) {
        if (f.name == field_name) {
            return &f;
        }
    }
    return nullptr;
}

const EnumValueDef* TypeDef::enum_value(std::string_view value_name) const {
    for (const auto& v : enum_values) {
        if (v.name == value_name) {
            return &v;
        }
    }
    return nullptr;
}

// An object type has no possible_types of its own, so it is matched by identity first. Comparing
// pointers is enough because a name has a single TypeDef within a Schema; types of two different
// Schemas never match.
bool TypeDef::is_possible_type(const TypeDef* object) const {
    if (object == this) {
        return true;
    }
    return std::find(possible_types.begin(), possible_types.end(), object) !=
           possible_types.end();
}

// Unwraps from the outside in: for "[Task!]!" the NonNull adds the last "!", the List the
// brackets, the inner NonNull its "!", and the Named node ends the recursion with "Task".
std::string type_to_string(const TypeRef& type) {
    switch (type.kind) {
        case TypeRef::Kind::Named: return std::string(type.name);
        case TypeRef::Kind::List: return "[" + type_to_string(*type.of) + "]";
        case TypeRef::Kind::NonNull: return type_to_string(*type.of) + "!";
    }
    return {};
}

// Fills a Schema in a fixed order: add_definitions for the built-ins, add_definitions for the
// caller's text, then link once. It keeps pointers into both documents, so their definition lists
// must not grow or move in between.
class Schema::Builder {
public:
    explicit Builder(Schema& s) : s_(s) {}

    // Registers types with name, kind and description only; fields and members wait for link.
    // Directives come after the types of the same document because their argument types are
    // resolved at once.
    Status add_definitions(Document& doc, bool builtin) {
        for (TypeDefinition& def : doc.types) {
            if (!builtin && def.name.substr(0, 2) == "__") {
                return Error{at(def.loc) + "Name \"" + std::string(def.name) +
                             "\" must not begin with \"__\", which is reserved by GraphQL "
                             "introspection."};
            }
            if (auto it = s_.by_name_.find(def.name); it != s_.by_name_.end()) {
                // Declaring one of the built-in scalars again is harmless and common.
                if (!builtin && def.kind == TypeKind::Scalar && it->second->kind == TypeKind::Scalar &&
                    it->second->scalar != ScalarKind::Custom) {
                    // The skipped definition never reaches pending_, so the built-in scalar keeps
                    // its kind and its description.
                    continue;
                }
                return Error{at(def.loc) + "There can be only one type named \"" +
                             std::string(def.name) + "\"."};
            }
            // types_ is a deque, so adding at the end leaves earlier elements in place. The
            // pointers put into by_name_, ordered_ and pending_ depend on that; a vector would
            // leave them dangling when it grows.
            TypeDef& t = s_.types_.emplace_back();
            t.kind = def.kind;
            t.name = def.name;
            t.description = def.description;
            if (t.kind == TypeKind::Scalar) {
                // The caller's scalars are Custom whatever their name; one named like a built-in
                // scalar has already been skipped above.
                t.scalar = builtin ? scalar_kind(def.name) : ScalarKind::Custom;
            }
            s_.by_name_.emplace(t.name, &t);
            s_.ordered_.push_back(&t);
            pending_.push_back({&t, &def});
        }
        for (DirectiveDefinition& def : doc.directives) {
            if (s_.directive(def.name) != nullptr) {
                if (!builtin) {
                    continue;  // a copy of a built-in directive
                }
                return Error{at(def.loc) + "There can be only one directive named \"@" +
                             std::string(def.name) + "\"."};
            }
            DirectiveDef& d = s_.directives_.emplace_back();
            d.name = def.name;
            d.description = def.description;
            d.locations = def.locations;
            d.repeatable = def.repeatable;
            for (auto& a : def.arguments) {
                // The entry points to a.type instead of copying it, so the type that resolve fills
                // in on the next line is visible through it as well.
                d.args.push_back(input_value(a));
                if (auto st = resolve(a.type, true, "argument @" + std::string(def.name)); !st) {
                    return st;
                }
            }
        }
        return ok_status();
    }

    // Three passes, each relying on the one before being complete for all types: names are linked
    // first, then objects are entered into their interfaces, and field ids are handed out at the
    // end.
    Status link() {
        for (auto& [t, def] : pending_) {
            if (auto st = link_type(*t, *def); !st) {
                return st;
            }
        }
        // Needs the fields of both the object and the interface, and either may be declared first,
        // so this cannot be part of link_type.
        for (auto& [t, def] : pending_) {
            if (t->kind == TypeKind::Object) {
                for (const TypeDef* i : t->interfaces) {
                    // Interfaces are reached through const pointers, but the TypeDef itself is a
                    // non-const element of types_, so writing to it is allowed while the Schema is
                    // being built.
                    const_cast<TypeDef*>(i)->possible_types.push_back(t);
                    if (auto st = check_implements(*t, *i, def->loc); !st) {
                        return st;
                    }
                }
            }
        }
        // Pointers to fields are taken only now, when no fields vector grows any more. An id is
        // the field's position in fields_by_id_: if a type with three fields starts at 10, it gets
        // 10, 11 and 12, and the next type with fields starts at 13.
        for (TypeDef* t : pending_types()) {
            for (FieldDef& f : t->fields) {
                f.id = static_cast<std::uint32_t>(s_.fields_by_id_.size());
                s_.fields_by_id_.push_back(&f);
            }
        }
        return ok_status();
    }

private:
    std::vector<TypeDef*> pending_types() const {
        std::vector<TypeDef*> out;
        out.reserve(pending_.size());
        for (const auto& p : pending_) {
            out.push_back(p.first);
        }
        return out;
    }

    // Builds a view of the definition: type and default value are pointers into def, which
    // therefore has to outlive the result and stay where it is.
    static InputValueDef input_value(InputValueDefinition& def) {
        InputValueDef v;
        v.name = def.name;
        v.description = def.description;
        v.loc = def.loc;
        v.type = &def.type;
        v.default_value = def.default_value ? &*def.default_value : nullptr;
        v.deprecated = def.deprecated;
        v.deprecation_reason = def.deprecation_reason;
        return v;
    }

    // Walks through List and NonNull wrappers to the named type and sets def on that innermost
    // node only, which is why readers go through named() first. The text in `where` serves the
    // error message alone.
    Status resolve(TypeRef& ref, bool input, const std::string& where) {
        if (ref.kind != TypeRef::Kind::Named) {
            return resolve(*ref.of, input, where);
        }
        auto it = s_.by_name_.find(ref.name);
        if (it == s_.by_name_.end()) {
            return Error{at(ref.loc) + "Unknown type \"" + std::string(ref.name) + "\"."};
        }
        const TypeDef* t = it->second;
        // Scalars and enums pass both this test and the next one. An input object fails as a
        // field's type, and an object, interface or union fails as an argument's type.
        if (input && !t->is_input()) {
            return Error{at(ref.loc) + "The type of " + where + " must be Input Type but got: " +
                         std::string(ref.name) + "."};
        }
        if (!input && !t->is_output()) {
            return Error{at(ref.loc) + "The type of " + where + " must be Output Type but got: " +
                         std::string(ref.name) + "."};
        }
        ref.def = t;
        return ok_status();
    }

    // Fills in what add_definitions left open for one type. By now the types of both documents are
    // registered, so a name that is not found is a real error and not a matter of order.
    Status link_type(TypeDef& t, TypeDefinition& def) {
        const std::string tname(t.name);
        for (std::string_view iname : def.interfaces) {
            const TypeDef* i = s_.type(iname);
            if (i == nullptr || i->kind != TypeKind::Interface) {
                return Error{at(def.loc) + "Type " + tname + " must only implement Interface types, it cannot implement " +
                             std::string(iname) + "."};
            }
            // Only the direction from type to interface is stored here; link adds the reverse
            // entry once all types are linked.
            t.interfaces.push_back(i);
        }
        for (std::string_view mname : def.members) {
            const TypeDef* m = s_.type(mname);
            if (m == nullptr || m->kind != TypeKind::Object) {
                return Error{at(def.loc) + "Union type " + tname + " can only include Object types, it cannot include " +
                             std::string(mname) + "."};
            }
            // A union knows its members from its own definition, so possible_types is complete at
            // this point, unlike that of an interface.
            t.possible_types.push_back(m);
        }
        t.fields.reserve(def.fields.size());
        for (FieldDefinition& fd : def.fields) {
            // Tested before the field is added, so that the index never has to hold two positions
            // for one name.
            if (t.field_index.count(fd.name) != 0) {
                return Error{at(fd.loc) + "Field \"" + tname + "." + std::string(fd.name) +
                             "\" can only be defined once."};
            }
            const std::string where = tname + "." + std::string(fd.name);
            if (auto st = resolve(fd.type, false, where); !st) {
                return st;
            }
            FieldDef& f = t.fields.emplace_back();
            f.name = fd.name;
            f.description = fd.description;
            f.type = &fd.type;
            f.parent = &t;
            f.deprecated = fd.deprecated;
            f.deprecation_reason = fd.deprecation_reason;
            for (InputValueDefinition& a : fd.arguments) {
                // The place reads like "Query.tasks(first:)" in the message, naming type, field
                // and argument.
                if (auto st = resolve(a.type, true, where + "(" + std::string(a.name) + ":)"); !st) {
                    return st;
                }
                f.args.push_back(input_value(a));
            }
            // The field was just appended, so its position is the size less one: the first field
            // gets 0.
            t.field_index.emplace(f.name, static_cast<std::uint32_t>(t.fields.size() - 1));
        }
        for (InputValueDefinition& fd : def.input_fields) {
            if (t.input_field(fd.name) != nullptr) {
                return Error{at(fd.loc) + "Field \"" + tname + "." + std::string(fd.name) +
                             "\" can only be defined once."};
            }
            if (auto st = resolve(fd.type, true, tname + "." + std::string(fd.name)); !st) {
                return st;
            }
            t.input_fields.push_back(input_value(fd));
        }
        for (EnumValueDefinition& ev : def.enum_values) {
            if (t.enum_value(ev.name) != nullptr) {
                return Error{at(ev.loc) + "Enum value \"" + tname + "." + std::string(ev.name) +
                             "\" can only be defined once."};
            }
            t.enum_values.push_back({ev.name, ev.description, ev.deprecated, ev.deprecation_reason});
        }
        if ((t.kind == TypeKind::Object || t.kind == TypeKind::Interface) && t.fields.empty()) {
            return Error{at(def.loc) + "Type " + tname + " must define one or more fields."};
        }
        if (t.kind == TypeKind::Enum && t.enum_values.empty()) {
            return Error{at(def.loc) + "Enum type " + tname + " must define one or more values."};
        }
        return ok_status();
    }

    // Compares by field name and stops at the first interface field that the object lacks. The
    // error points at the object type, where the field has to be added.
    static Status check_implements(const TypeDef& t, const TypeDef& i, Location loc) {
        for (const FieldDef& f : i.fields) {
            if (t.field(f.name) == nullptr) {
                return Error{at(loc) + "Interface field " + std::string(i.name) + "." +
                             std::string(f.name) + " expected but " + std::string(t.name) +
                             " does not provide it."};
            }
        }
        return ok_status();
    }

    Schema& s_;
    // Each registered type with the definition it came from, in order of registration. That order
    // also decides the field ids.
    std::vector<std::pair<TypeDef*, TypeDefinition*>> pending_;
};

Schema::~Schema() = default;

Result<std::shared_ptr<const Schema>> Schema::from_sdl(std::string sdl) {
    Limits limits;
    // Both texts are parsed under the same limits, so the size limit is that of the longer one; a
    // short schema would otherwise leave too little room for the built-in text.
    limits.max_document_bytes = std::max<std::size_t>(sdl.size(), kBuiltins.size());
    limits.max_tokens = 10'000'000;
    // The constructor is private, which std::make_shared cannot get at, so the object is created
    // with new inside this member.
    std::shared_ptr<Schema> s(new Schema());
    auto builtins = parse_schema_definition(std::string(kBuiltins), limits);
    if (!builtins) {
        return Error{"built-in definitions: " + builtins.errors().front().message};
    }
    // Stored before the Builder runs, since the entries it creates point into the document, which
    // has to live as long as the Schema.
    s->builtins_ = std::move(*builtins);
    auto parsed = parse_schema_definition(std::move(sdl), limits);
    if (!parsed) {
        const GraphQLError& e = parsed.errors().front();
        return Error{e.locations.empty() ? e.message : at(e.locations.front()) + e.message};
    }
    s->sdl_ = std::move(*parsed);

    Builder b(*s);
    // Built-ins go first so that the caller's text can use their names and so that a repeated
    // declaration is recognized as one.
    if (auto st = b.add_definitions(*s->builtins_, true); !st) {
        return Error{st.error()};
    }
    if (auto st = b.add_definitions(*s->sdl_, false); !st) {
        return Error{st.error()};
    }
    if (auto st = b.link(); !st) {
        return Error{st.error()};
    }

    // Picks one root type. A name declared in the schema definition must exist, while the
    // conventional name may be missing: without a type called "Mutation", mutation_ simply stays
    // nullptr. Either way the type found has to be an object type.
    auto root = [&](std::string_view declared, std::string_view fallback,
                    const TypeDef*& out) -> Status {
        std::string_view name = declared.empty() ? fallback : declared;
        const TypeDef* t = s->type(name);
        if (t == nullptr) {
            if (declared.empty()) {
                return ok_status();
            }
            return Error{"Unknown root type \"" + std::string(name) + "\"."};
        }
        if (t->kind != TypeKind::Object) {
            return Error{"Root type \"" + std::string(name) + "\" must be an object type."};
        }
        out = t;
        return ok_status();
    };
    SchemaDefinition sd = s->sdl_->schema.value_or(SchemaDefinition{});
    // All three lookups run before the loop starts, in the order written, and the first failure in
    // that order is the one returned.
    for (auto st : {root(sd.query, "Query", s->query_), root(sd.mutation, "Mutation", s->mutation_),
                    root(sd.subscription, "Subscription", s->subscription_)}) {
        if (!st) {
            return Error{st.error()};
        }
    }
    if (s->query_ == nullptr) {
        return Error{"Query root type must be provided."};
    }
    // From here on the Schema is reachable only as const, which is what lets threads share it
    // without a lock.
    return std::shared_ptr<const Schema>(std::move(s));
}

const TypeDef* Schema::type(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

// nullptr means that the schema does not offer this kind of operation.
const TypeDef* Schema::root(OperationType type) const {
    switch (type) {
        case OperationType::Query: return query_;
        case OperationType::Mutation: return mutation_;
        case OperationType::Subscription: return subscription_;
    }
    return nullptr;
}

// Also used by the Builder to notice a directive that is already present.
const DirectiveDef* Schema::directive(std::string_view name) const {
    for (const DirectiveDef& d : directives_) {
        if (d.name == name) {
            return &d;
        }
    }
    return nullptr;
}

// The meta fields are declared on a type of the built-in text, so they have arguments, types and
// ids like other fields and need no special entries.
const FieldDef* Schema::meta_field(MetaField which) const {
    static constexpr std::string_view kMetaType = "__MetaFields";
    switch (which) {
        case MetaField::Typename: return find_field(kMetaType, "__typename");
        case MetaField::Schema: return find_field(kMetaType, "__schema");
        case MetaField::Type: return find_field(kMetaType, "__type");
        case MetaField::None: break;
    }
    return nullptr;
}

const FieldDef* Schema::find_field(std::string_view type_name, std::string_view field_name) const {
    const TypeDef* t = type(type_name);
    return t == nullptr ? nullptr : t->field(field_name);
}

}  // namespace qv::graphql
