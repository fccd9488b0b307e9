/*
 * Turns a literal from the syntax tree back into GraphQL text. print_value starts an empty string
 * and print appends to it, calling itself for each list item and object field, so nested values
 * come out in source order with ", " between neighbours.
 */
#include "graphql/printer.h"

#include "graphql/json_writer.h"

namespace qv::graphql {

namespace {

// Recursion is bounded by the parser's nesting cap.
void print(const Value& v, std::string& out) {
    switch (v.kind) {
        case ValueKind::Variable:
            // The variable is printed by name, as $id, and never replaced by its value.
            out += '$';
            out += v.text;
            return;
        case ValueKind::Int:
        case ValueKind::Float:
        case ValueKind::Enum: out += v.text; return;
        // Quotes and escapes come from the JSON writer, so a quote inside the string cannot end it
        // early.
        case ValueKind::String: append_json_string(out, v.text); return;
        case ValueKind::Boolean: out += v.boolean ? "true" : "false"; return;
        case ValueKind::Null: out += "null"; return;
        case ValueKind::List: {
            out += '[';
            for (std::size_t i = 0; i < v.items.size(); ++i) {
                if (i > 0) {
                    out += ", ";
                }
                print(v.items[i], out);
            }
            out += ']';
            return;
        }
        case ValueKind::Object: {
            out += '{';
            for (std::size_t i = 0; i < v.fields.size(); ++i) {
                if (i > 0) {
                    out += ", ";
                }
                out += v.fields[i].name;
                out += ": ";
                print(v.fields[i].value, out);
            }
            out += '}';
            return;
        }
    }
}

}  // namespace

std::string print_value(const Value& value) {
    std::string out;
    print(value, out);
    return out;
}

}  // namespace qv::graphql
