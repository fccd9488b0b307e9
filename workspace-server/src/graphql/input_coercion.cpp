/*
 * Turns GraphQL input into JSON that matches its declared type, by two routes: JSON request
 * variables go through JsonCoercer, and literals written in the document go through
 * coerce_literal. Both walk the type recursively, peeling off non-null and list wrappers until
 * they reach a scalar, enum or input object. Variable values are coerced first, by
 * coerce_variables; coerce_literal later copies them out of the variables object without coercing
 * them again, so that object must already hold coerced values. Keys with neither a value nor a
 * default are left out of the results, which keeps "not provided" distinct from an explicit null.
 */
#include "graphql/input_coercion.h"

#include <utility>

#include "graphql/printer.h"
#include "graphql/scalars.h"

namespace qv::graphql {

namespace {

using json = nlohmann::json;

std::string quoted(const TypeRef& type) { return "\"" + type_to_string(type) + "\""; }

// Coercion of a JSON input value; `path` names the spot inside the variable for messages.
class JsonCoercer {
public:
    // Returns false at the first failure, with the details in failure, failed_value and path_.
    // Recursion follows the nesting of the value and type, so the caller checks the depth of the
    // input first.
    bool coerce(const json& in, const TypeRef& type, json& out) {
        if (type.kind == TypeRef::Kind::NonNull) {
            // The message is built before the wrapper is removed, so it prints the type with its
            // non-null marker.
            if (in.is_null()) {
                return fail(in, "Expected non-nullable type " + quoted(type) + " not to be null.");
            }
            return coerce(in, *type.of, out);
        }
        // Null is settled before list handling, so null for a list type stays null and does not
        // become a list holding one null.
        if (in.is_null()) {
            out = nullptr;
            return true;
        }
        if (type.kind == TypeRef::Kind::List) {
            out = json::array();
            // A lone value is wrapped once per list level: 5 becomes [5] for [Int] and [[5]] for
            // [[Int]]. No index is added to the path, since the input has no list there.
            if (!in.is_array()) {
                json item;
                if (!coerce(in, *type.of, item)) {
                    return false;
                }
                out.push_back(std::move(item));
                return true;
            }
            for (std::size_t i = 0; i < in.size(); ++i) {
                // The index is popped only on success. On failure the path stays as it is, so the
                // caller can read where the bad value sits.
                path_.push_back("[" + std::to_string(i) + "]");
                json item;
                if (!coerce(in[i], *type.of, item)) {
                    return false;
                }
                path_.pop_back();
                out.push_back(std::move(item));
            }
            return true;
        }
        const TypeDef* def = type.def;
        switch (def->kind) {
            case TypeKind::Scalar: {
                std::string error;
                // The scalar's own rule writes either the converted value to out or the reason to
                // error, which becomes the failure text.
                if (!coerce_scalar_input(def->scalar, in, out, error)) {
                    return fail(in, std::move(error));
                }
                return true;
            }
            case TypeKind::Enum:
                // This check must come before get_ref below, which throws when the value is not a
                // string.
                if (!in.is_string()) {
                    return fail(in, "Enum \"" + std::string(def->name) +
                                        "\" cannot represent non-string value: " + inspect(in) + ".");
                }
                if (def->enum_value(in.get_ref<const std::string&>()) == nullptr) {
                    return fail(in, "Value " + inspect(in) + " does not exist in \"" +
                                        std::string(def->name) + "\" enum.");
                }
                out = in;
                return true;
            case TypeKind::InputObject: return coerce_object(in, *def, out);
            default: return fail(in, "Type \"" + std::string(def->name) + "\" is not an input type.");
        }
    }

    // Why coercion failed and the innermost value that caused it; meaningful only after coerce has
    // returned false.
    std::string failure;
    json failed_value;
    // Steps from the variable's root to the current value, such as ".items" then "[2]". Empty when
    // the variable itself is at fault.
    std::vector<std::string> path_;

private:
    bool coerce_object(const json& in, const TypeDef& def, json& out) {
        if (!in.is_object()) {
            return fail(in, "Expected type \"" + std::string(def.name) + "\" to be an object.");
        }
        // Unknown keys are rejected up front, because the loop below goes by the defined fields
        // and would pass over them silently.
        for (const auto& [key, value] : in.items()) {
            if (def.input_field(key) == nullptr) {
                return fail(in, "Field \"" + key + "\" is not defined by type \"" +
                                    std::string(def.name) + "\".");
            }
        }
        out = json::object();
        for (const InputValueDef& f : def.input_fields) {
            const std::string name(f.name);
            auto it = in.find(name);
            // Defaults apply only to a missing key. A key present with null goes through coerce,
            // which keeps the null for a nullable field and fails for a non-null one.
            if (it == in.end()) {
                if (f.default_value != nullptr) {
                    LiteralError le;
                    json dv;
                    if (coerce_literal(*f.default_value, *f.type, nullptr, dv, le) == Coerced::Value) {
                        out[name] = std::move(dv);
                    }
                } else if (f.type->non_null()) {
                    return fail(in, "Field \"" + name + "\" of required type " + quoted(*f.type) +
                                        " was not provided.");
                }
                continue;
            }
            path_.push_back("." + name);
            json v;
            if (!coerce(*it, *f.type, v)) {
                return false;
            }
            path_.pop_back();
            out[name] = std::move(v);
        }
        return true;
    }

    // Always returns false, so callers can record the failure and return in one statement. Callers
    // stop at once, so a later failure cannot overwrite the first.
    bool fail(const json& value, std::string message) {
        failure = std::move(message);
        failed_value = value;
        return false;
    }
};

// Converts a literal by its own shape, with no type to guide it, for scalars that accept arbitrary
// structure. A variable without a value becomes null here, even inside an object: {a: $x} without
// x gives {"a":null}, whereas a field of an input object type would be left out.
json literal_to_json(const Value& v, const json* variables) {
    switch (v.kind) {
        case ValueKind::Variable: {
            if (variables != nullptr) {
                if (auto it = variables->find(std::string(v.text)); it != variables->end()) {
                    return *it;
                }
            }
            return nullptr;
        }
        case ValueKind::Int: {
            // Parsing runs with exceptions off, so text that is not valid JSON yields a discarded
            // value and the raw text is kept as a string instead.
            json parsed = json::parse(v.text, nullptr, false);
            return parsed.is_discarded() ? json(std::string(v.text)) : parsed;
        }
        case ValueKind::Float: {
            json parsed = json::parse(v.text, nullptr, false);
            return parsed.is_discarded() ? json(std::string(v.text)) : parsed;
        }
        case ValueKind::String:
        case ValueKind::Enum: return std::string(v.text);
        case ValueKind::Boolean: return v.boolean;
        case ValueKind::Null: return nullptr;
        case ValueKind::List: {
            json out = json::array();
            for (const Value& item : v.items) {
                out.push_back(literal_to_json(item, variables));
            }
            return out;
        }
        case ValueKind::Object: {
            json out = json::object();
            for (const ObjectField& f : v.fields) {
                out[std::string(f.name)] = literal_to_json(f.value, variables);
            }
            return out;
        }
    }
    return nullptr;
}

// Always returns Coerced::Error, so callers can fill in the error and return in one statement.
Coerced literal_fail(LiteralError& error, std::string message, Location loc) {
    error.message = std::move(message);
    error.loc = loc;
    return Coerced::Error;
}

}  // namespace

// Counts nested arrays and objects, with scalars costing nothing. With max_depth 1, {"a":1}
// passes, but {"a":[1]} fails because the inner array is met at depth 1. An explicit stack is used
// so that very deep input cannot exhaust the call stack during the check itself.
bool json_depth_within(const json& value, std::uint32_t max_depth) {
    struct Frame {
        const json* node;
        std::uint32_t depth;
    };
    std::vector<Frame> stack{{&value, 0}};
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        if (!f.node->is_structured()) {
            continue;
        }
        if (f.depth >= max_depth) {
            return false;
        }
        for (const auto& child : *f.node) {
            stack.push_back({&child, f.depth + 1});
        }
    }
    return true;
}

// Returns either the coerced variables or the errors, at most one per variable, gathered over all
// definitions so the client sees them together. Null input counts as no variables. Supplied names
// that the operation does not declare are ignored and do not reach the result.
Outcome<json> coerce_variables(const OperationDefinition& op, const json& input,
                               const Limits& limits) {
    std::vector<GraphQLError> errors;
    json out = json::object();
    if (!input.is_null() && !input.is_object()) {
        return GraphQLError("Variables must be provided as an object.");
    }
    for (const VariableDefinition& def : op.variables) {
        const std::string name(def.name);
        const std::string label = "Variable \"$" + name + "\"";
        auto it = input.is_object() ? input.find(name) : input.end();
        // A variable with no value, no default and a nullable type gets no key at all;
        // coerce_literal later reports it as Absent, which lets argument and field defaults take
        // over.
        if (it == input.end()) {
            if (def.default_value) {
                json v;
                LiteralError le;
                if (coerce_literal(*def.default_value, def.type, nullptr, v, le) == Coerced::Value) {
                    out[name] = std::move(v);
                }
            } else if (def.type.non_null()) {
                errors.emplace_back(label + " of required type " + quoted(def.type) +
                                        " was not provided.",
                                    def.loc);
            }
            continue;
        }
        // Caught here rather than in the coercer to give a message about the variable itself,
        // without the "got invalid value" wording.
        if (it->is_null() && def.type.non_null()) {
            errors.emplace_back(label + " of non-null type " + quoted(def.type) +
                                    " must not be null.",
                                def.loc);
            continue;
        }
        // Must run before the coercer, whose recursion follows the nesting of the value.
        if (!json_depth_within(*it, limits.max_json_depth)) {
            errors.emplace_back(label + " is nested too deeply.", def.loc);
            continue;
        }
        // A fresh coercer per variable, since a failed one keeps its path and message.
        JsonCoercer c;
        json v;
        if (!c.coerce(*it, def.type, v)) {
            std::string at;
            // For variable "input" with the steps ".items" and "[2]", this yields: at
            // "input.items[2]".
            if (!c.path_.empty()) {
                at = " at \"" + name;
                for (const auto& p : c.path_) {
                    at += p;
                }
                at += "\"";
            }
            errors.emplace_back(label + " got invalid value " + inspect(c.failed_value) + at +
                                    "; " + c.failure,
                                def.loc);
            continue;
        }
        out[name] = std::move(v);
    }
    // One bad variable discards the whole result, including those that were coerced successfully.
    if (!errors.empty()) {
        return errors;
    }
    return out;
}

// Value means out is set, Error means error is filled in, and Absent means the literal is a
// variable with no entry in variables. Absent arises only from a variable, so each caller decides
// what a missing value means in its place. Passing null for variables marks a constant position,
// such as a default value.
Coerced coerce_literal(const Value& lit, const TypeRef& type, const json* variables, json& out,
                       LiteralError& error) {
    if (lit.kind == ValueKind::Variable) {
        if (variables == nullptr) {
            out = nullptr;
            return Coerced::Value;
        }
        auto it = variables->find(std::string(lit.text));
        if (it == variables->end()) {
            return Coerced::Absent;
        }
        // Variables are handled before the non-null wrapper is removed, so this check still sees
        // it. It catches a nullable variable that holds null but is used where null is not
        // allowed.
        if (it->is_null() && type.non_null()) {
            return literal_fail(error, "Expected value of type " + quoted(type) + ", found null.",
                                lit.loc);
        }
        // Copied as it stands; apart from the null check above, the value is not compared with the
        // type at this position.
        out = *it;
        return Coerced::Value;
    }
    if (type.kind == TypeRef::Kind::NonNull) {
        if (lit.kind == ValueKind::Null) {
            return literal_fail(error, "Expected value of type " + quoted(type) + ", found null.",
                                lit.loc);
        }
        return coerce_literal(lit, *type.of, variables, out, error);
    }
    if (lit.kind == ValueKind::Null) {
        out = nullptr;
        return Coerced::Value;
    }
    if (type.kind == TypeRef::Kind::List) {
        out = json::array();
        // The same wrapping rule as for JSON input. The literal is not a variable at this point,
        // so the inner call cannot return Absent.
        if (lit.kind != ValueKind::List) {
            json item;
            Coerced r = coerce_literal(lit, *type.of, variables, item, error);
            if (r == Coerced::Error) {
                return r;
            }
            out.push_back(std::move(item));
            return Coerced::Value;
        }
        for (const Value& v : lit.items) {
            json item;
            Coerced r = coerce_literal(v, *type.of, variables, item, error);
            if (r == Coerced::Error) {
                return r;
            }
            // An item cannot be dropped without shifting those after it, so a missing variable
            // counts as null: [1, $x] without x gives [1,null] for [Int] and an error for [Int!].
            if (r == Coerced::Absent) {
                if (type.of->non_null()) {
                    return literal_fail(error, "Expected value of type " + quoted(*type.of) +
                                                   ", found null.",
                                        v.loc);
                }
                item = nullptr;
            }
            out.push_back(std::move(item));
        }
        return Coerced::Value;
    }
    const TypeDef* def = type.def;
    switch (def->kind) {
        case TypeKind::Scalar: {
            std::string message;
            bool ok = false;
            // These scalars may hold lists, objects and nested variables, so the literal is first
            // turned into plain JSON and then takes the same route as a variable's value. The
            // other scalars are judged on the literal itself.
            if (def->scalar == ScalarKind::JSON || def->scalar == ScalarKind::Custom) {
                ok = coerce_scalar_input(def->scalar, literal_to_json(lit, variables), out, message);
            } else {
                ok = coerce_scalar_literal(def->scalar, lit, out, message);
            }
            if (!ok) {
                return literal_fail(error,
                                    "Expected value of type " + quoted(type) + ", found " +
                                        print_value(lit) + "; " + message,
                                    lit.loc);
            }
            return Coerced::Value;
        }
        case TypeKind::Enum:
            // In a document an enum value is a bare name, so the quoted string "RED" is refused
            // here, while JSON input must use a string. Both routes produce a JSON string, so
            // later code sees one form.
            if (lit.kind != ValueKind::Enum) {
                return literal_fail(error, "Enum \"" + std::string(def->name) +
                                               "\" cannot represent non-enum value: " +
                                               print_value(lit) + ".",
                                    lit.loc);
            }
            if (def->enum_value(lit.text) == nullptr) {
                return literal_fail(error, "Value \"" + std::string(lit.text) +
                                               "\" does not exist in \"" + std::string(def->name) +
                                               "\" enum.",
                                    lit.loc);
            }
            out = std::string(lit.text);
            return Coerced::Value;
        case TypeKind::InputObject: {
            if (lit.kind != ValueKind::Object) {
                return literal_fail(error, "Expected value of type " + quoted(type) + ", found " +
                                               print_value(lit) + ".",
                                    lit.loc);
            }
            // Checked separately because the loop below goes by the definitions and would not
            // notice extra fields.
            for (const ObjectField& f : lit.fields) {
                if (def->input_field(f.name) == nullptr) {
                    return literal_fail(error, "Field \"" + std::string(f.name) +
                                                   "\" is not defined by type \"" +
                                                   std::string(def->name) + "\".",
                                        f.loc);
                }
            }
            out = json::object();
            for (const InputValueDef& fd : def->input_fields) {
                const ObjectField* given = nullptr;
                for (const ObjectField& f : lit.fields) {
                    if (f.name == fd.name) {
                        given = &f;
                        break;
                    }
                }
                Coerced r = Coerced::Absent;
                json v;
                if (given != nullptr) {
                    r = coerce_literal(given->value, *fd.type, variables, v, error);
                    if (r == Coerced::Error) {
                        return r;
                    }
                }
                // Covers a field left out and one given a variable without a value. With a default
                // of 10, both {} and {limit: $n} without n give 10, while {limit: null} keeps the
                // null.
                if (r == Coerced::Absent) {
                    if (fd.default_value != nullptr) {
                        r = coerce_literal(*fd.default_value, *fd.type, nullptr, v, error);
                    } else if (fd.type->non_null()) {
                        // The error points at the field when it was written with a missing
                        // variable, otherwise at the whole object literal.
                        return literal_fail(error, "Field \"" + std::string(def->name) + "." +
                                                       std::string(fd.name) + "\" of required type " +
                                                       quoted(*fd.type) + " was not provided.",
                                            given != nullptr ? given->loc : lit.loc);
                    }
                }
                if (r == Coerced::Value) {
                    out[std::string(fd.name)] = std::move(v);
                }
            }
            return Coerced::Value;
        }
        default: break;
    }
    // Reached for kinds that cannot be used as input, such as object types.
    return literal_fail(error, "Type \"" + std::string(def->name) + "\" is not an input type.",
                        lit.loc);
}

// Builds the argument object for one field or directive from its definitions. Returns false at the
// first problem, when out may be partly filled and should not be used. Arguments without a
// matching definition are not reported here.
bool coerce_arguments(const std::vector<InputValueDef>& defs, const std::vector<Argument>& args,
                      const json& variables, json& out, LiteralError& error) {
    out = json::object();
    for (const InputValueDef& def : defs) {
        const Argument* given = nullptr;
        for (const Argument& a : args) {
            if (a.name == def.name) {
                given = &a;
                break;
            }
        }
        json v;
        Coerced r = Coerced::Absent;
        if (given != nullptr) {
            r = coerce_literal(given->value, *def.type, &variables, v, error);
            if (r == Coerced::Error) {
                // Puts the argument's name and literal in front of the inner message; error.loc
                // still points at the nested literal that failed.
                error.message = "Argument \"" + std::string(def.name) + "\" has invalid value " +
                                print_value(given->value) + ". " + error.message;
                return false;
            }
        }
        if (r == Coerced::Absent) {
            if (def.default_value != nullptr) {
                r = coerce_literal(*def.default_value, *def.type, nullptr, v, error);
            } else if (def.type->non_null()) {
                error.message = "Argument \"" + std::string(def.name) + "\" of required type " +
                                quoted(*def.type) + " was not provided.";
                // A written argument that is still Absent must be a variable, so its text is the
                // variable's name. If the argument was not written at all, error.loc is not set on
                // this path and the caller has to supply a location.
                if (given != nullptr) {
                    error.message = "Argument \"" + std::string(def.name) + "\" of required type " +
                                    quoted(*def.type) + " was provided the variable \"$" +
                                    std::string(given->value.text) +
                                    "\" which was not provided a runtime value.";
                    error.loc = given->loc;
                }
                return false;
            }
        }
        // A nullable argument with no value and no default gets no key, so the reader of out can
        // tell it from an explicit null.
        if (r == Coerced::Value) {
            out[std::string(def.name)] = std::move(v);
        }
    }
    return true;
}

}  // namespace qv::graphql
