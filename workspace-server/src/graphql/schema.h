#pragma once
// A GraphQL schema built from schema definition text, with the built-in scalars (Int, Float,
// String, Boolean, ID), the server's own scalars (DateTime, Uint8Array, JSON), the @skip,
// @include and @deprecated directives and the introspection types always present.
//
// Ownership: a Schema owns its definition documents; every TypeDef, FieldDef and TypeRef it
// hands out lives as long as the Schema. Schemas are created once and shared as
// std::shared_ptr<const Schema>.
// Threading: immutable after from_sdl(); safe to read from any number of threads.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphql/ast.h"
#include "util/result.h"

namespace qv::graphql {

enum class ScalarKind : std::uint8_t {
    Int,
    Float,
    String,
    Boolean,
    ID,
    DateTime,    // ISO 8601 text, written in UTC with milliseconds
    Uint8Array,  // bytes as base64 text
    JSON,        // any JSON value
    Custom,      // declared in the schema text; values pass through unchanged
};

struct InputValueDef {
    std::string_view name;
    std::string_view description;
    Location loc;
    const TypeRef* type = nullptr;
    const Value* default_value = nullptr;  // nullptr when there is none
    bool deprecated = false;
    std::string_view deprecation_reason;
};

struct FieldDef {
    std::string_view name;
    std::string_view description;
    const TypeRef* type = nullptr;
    std::vector<InputValueDef> args;
    const TypeDef* parent = nullptr;
    std::uint32_t id = 0;  // dense over the whole schema, for resolver tables
    bool deprecated = false;
    std::string_view deprecation_reason;

    [[nodiscard]] const InputValueDef* arg(std::string_view arg_name) const;
};

struct EnumValueDef {
    std::string_view name;
    std::string_view description;
    bool deprecated = false;
    std::string_view deprecation_reason;
};

struct TypeDef {
    TypeKind kind = TypeKind::Scalar;
    ScalarKind scalar = ScalarKind::Custom;  // Scalar only
    std::string_view name;
    std::string_view description;
    std::vector<FieldDef> fields;               // Object, Interface
    std::vector<InputValueDef> input_fields;    // InputObject
    std::vector<EnumValueDef> enum_values;      // Enum
    std::vector<const TypeDef*> interfaces;     // Object, Interface: what it implements
    std::vector<const TypeDef*> possible_types; // Interface, Union: the object types it covers

    [[nodiscard]] const FieldDef* field(std::string_view field_name) const;
    [[nodiscard]] const InputValueDef* input_field(std::string_view field_name) const;
    [[nodiscard]] const EnumValueDef* enum_value(std::string_view value_name) const;
    // True when an object of type `object` can be a value of this type.
    [[nodiscard]] bool is_possible_type(const TypeDef* object) const;

    [[nodiscard]] bool is_leaf() const { return kind == TypeKind::Scalar || kind == TypeKind::Enum; }
    [[nodiscard]] bool is_composite() const {
        return kind == TypeKind::Object || kind == TypeKind::Interface || kind == TypeKind::Union;
    }
    [[nodiscard]] bool is_abstract() const {
        return kind == TypeKind::Interface || kind == TypeKind::Union;
    }
    [[nodiscard]] bool is_input() const { return is_leaf() || kind == TypeKind::InputObject; }
    [[nodiscard]] bool is_output() const { return kind != TypeKind::InputObject; }

    std::unordered_map<std::string_view, std::uint32_t> field_index;  // built by Schema
};

struct DirectiveDef {
    std::string_view name;
    std::string_view description;
    std::vector<InputValueDef> args;
    std::vector<std::string_view> locations;
    bool repeatable = false;

    [[nodiscard]] const InputValueDef* arg(std::string_view arg_name) const;
    [[nodiscard]] bool allowed_on(std::string_view location) const;
};

class Schema {
public:
    // Errors name the line and column of the definition at fault.
    static Result<std::shared_ptr<const Schema>> from_sdl(std::string sdl);

    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;
    ~Schema();

    [[nodiscard]] const TypeDef* type(std::string_view name) const;
    [[nodiscard]] const TypeDef* query_type() const { return query_; }
    [[nodiscard]] const TypeDef* mutation_type() const { return mutation_; }
    [[nodiscard]] const TypeDef* subscription_type() const { return subscription_; }
    [[nodiscard]] const TypeDef* root(OperationType type) const;
    [[nodiscard]] const DirectiveDef* directive(std::string_view name) const;
    [[nodiscard]] const std::vector<const TypeDef*>& types() const { return ordered_; }
    [[nodiscard]] const std::deque<DirectiveDef>& directives() const { return directives_; }
    [[nodiscard]] std::uint32_t field_count() const {
        return static_cast<std::uint32_t>(fields_by_id_.size());
    }
    [[nodiscard]] const FieldDef* field_by_id(std::uint32_t id) const { return fields_by_id_[id]; }
    // Definitions of __typename, __schema and __type, which no type declares.
    [[nodiscard]] const FieldDef* meta_field(MetaField which) const;
    // Convenience for callers that register resolvers by name: the field or nullptr.
    [[nodiscard]] const FieldDef* find_field(std::string_view type_name,
                                             std::string_view field_name) const;

private:
    Schema() = default;
    class Builder;

    std::unique_ptr<Document> builtins_;
    std::unique_ptr<Document> sdl_;
    std::deque<TypeDef> types_;
    std::vector<const TypeDef*> ordered_;
    std::unordered_map<std::string_view, TypeDef*> by_name_;
    std::deque<DirectiveDef> directives_;
    std::vector<const FieldDef*> fields_by_id_;
    const TypeDef* query_ = nullptr;
    const TypeDef* mutation_ = nullptr;
    const TypeDef* subscription_ = nullptr;
};

// "[Task!]!" for a written type.
std::string type_to_string(const TypeRef& type);

}  // namespace qv::graphql
