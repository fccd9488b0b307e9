#pragma once
// Syntax tree of GraphQL documents, both executable (operations, fragments) and schema
// definitions. Nodes name things by std::string_view into the Document that holds them, so
// parsing copies nothing but strings with escapes.
//
// Ownership: a Document owns its source text and every decoded string; all nodes borrow from it.
// A Document is therefore pinned (no copy, no move) and always handled through a pointer.
// Threading: validation annotates the tree once; after that it is read-only and may be shared
// by any number of threads.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::graphql {

struct TypeDef;
struct FieldDef;

struct Location {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

enum class ValueKind : std::uint8_t { Variable, Int, Float, String, Boolean, Null, Enum, List, Object };

struct ObjectField;

struct Value {
    ValueKind kind = ValueKind::Null;
    bool boolean = false;
    Location loc;
    // Variable name (without "$"), enum name, digits of a number, or the decoded string.
    std::string_view text;
    std::vector<Value> items;         // List
    std::vector<ObjectField> fields;  // Object
};

struct ObjectField {
    std::string_view name;
    Location loc;
    Value value;
};

struct Argument {
    std::string_view name;
    Location loc;
    Value value;
};

struct Directive {
    std::string_view name;
    Location loc;
    std::vector<Argument> arguments;
};

// A type as written: Named, or a List/NonNull wrapper around another TypeRef.
struct TypeRef {
    enum class Kind : std::uint8_t { Named, List, NonNull };
    Kind kind = Kind::Named;
    Location loc;
    std::string_view name;         // Named only
    std::unique_ptr<TypeRef> of;   // List and NonNull only
    const TypeDef* def = nullptr;  // Named only; set once resolved against a schema

    [[nodiscard]] bool non_null() const { return kind == Kind::NonNull; }
    // The named type at the core of all wrappers.
    [[nodiscard]] const TypeRef& named() const {
        const TypeRef* t = this;
        while (t->kind != Kind::Named) {
            t = t->of.get();
        }
        return *t;
    }
    // The type with its outer NonNull removed.
    [[nodiscard]] const TypeRef& nullable() const { return non_null() ? *of : *this; }
};

// Built-in fields that every object answers without a schema definition.
enum class MetaField : std::uint8_t { None, Typename, Schema, Type };

enum class SelectionKind : std::uint8_t { Field, FragmentSpread, InlineFragment };

struct FragmentDefinition;

struct Selection {
    SelectionKind kind = SelectionKind::Field;
    bool has_selection_set = false;
    MetaField meta = MetaField::None;  // set by validation
    Location loc;
    std::string_view alias;           // Field; empty when there is none
    std::string_view name;            // Field name, or the spread fragment's name
    std::string_view type_condition;  // InlineFragment; empty when there is none
    std::vector<Argument> arguments;
    std::vector<Directive> directives;
    std::vector<Selection> selections;

    // Filled in by validation so execution never looks names up again.
    const FieldDef* field = nullptr;                // Field
    const TypeDef* condition = nullptr;             // InlineFragment with a condition
    const FragmentDefinition* fragment = nullptr;   // FragmentSpread

    [[nodiscard]] std::string_view response_key() const { return alias.empty() ? name : alias; }
};

enum class OperationType : std::uint8_t { Query, Mutation, Subscription };

struct VariableDefinition {
    std::string_view name;
    Location loc;
    TypeRef type;
    std::optional<Value> default_value;
    std::vector<Directive> directives;
};

struct OperationDefinition {
    OperationType type = OperationType::Query;
    std::string_view name;  // empty for an anonymous operation
    Location loc;
    std::vector<VariableDefinition> variables;
    std::vector<Directive> directives;
    std::vector<Selection> selections;

    // Filled in by validation.
    const TypeDef* root = nullptr;
    // Variables that feed a page-size argument anywhere in the operation; their values are
    // checked against the page cap once they are known.
    std::vector<std::string_view> page_size_variables;
};

struct FragmentDefinition {
    std::string_view name;
    Location loc;
    std::string_view type_condition;
    Location condition_loc;
    std::vector<Directive> directives;
    std::vector<Selection> selections;
    const TypeDef* condition = nullptr;  // set by validation
};

// Schema definition language.

struct InputValueDefinition {
    std::string_view description;
    std::string_view name;
    Location loc;
    TypeRef type;
    std::optional<Value> default_value;
    bool deprecated = false;
    std::string_view deprecation_reason;
};

struct FieldDefinition {
    std::string_view description;
    std::string_view name;
    Location loc;
    std::vector<InputValueDefinition> arguments;
    TypeRef type;
    bool deprecated = false;
    std::string_view deprecation_reason;
};

struct EnumValueDefinition {
    std::string_view description;
    std::string_view name;
    Location loc;
    bool deprecated = false;
    std::string_view deprecation_reason;
};

enum class TypeKind : std::uint8_t { Scalar, Object, Interface, Union, Enum, InputObject };

struct TypeDefinition {
    TypeKind kind = TypeKind::Scalar;
    std::string_view description;
    std::string_view name;
    Location loc;
    std::vector<std::string_view> interfaces;  // Object, Interface
    std::vector<FieldDefinition> fields;       // Object, Interface
    std::vector<InputValueDefinition> input_fields;  // InputObject
    std::vector<EnumValueDefinition> enum_values;    // Enum
    std::vector<std::string_view> members;           // Union
};

struct DirectiveDefinition {
    std::string_view description;
    std::string_view name;
    Location loc;
    std::vector<InputValueDefinition> arguments;
    std::vector<std::string_view> locations;
    bool repeatable = false;
};

struct SchemaDefinition {
    Location loc;
    std::string_view query;
    std::string_view mutation;
    std::string_view subscription;
};

class Document {
public:
    explicit Document(std::string source) : source_(std::move(source)) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    Document(Document&&) = delete;
    Document& operator=(Document&&) = delete;
    ~Document() = default;

    [[nodiscard]] std::string_view source() const { return source_; }
    // Keeps a decoded string alive as long as the document; the view stays valid.
    std::string_view keep(std::string text) { return strings_.emplace_back(std::move(text)); }

    // Executable documents.
    std::vector<OperationDefinition> operations;
    std::vector<FragmentDefinition> fragments;
    // Schema documents.
    std::vector<TypeDefinition> types;
    std::vector<DirectiveDefinition> directives;
    std::optional<SchemaDefinition> schema;

private:
    std::string source_;
    std::deque<std::string> strings_;
};

}  // namespace qv::graphql
