#pragma once
// The table of resolvers: root fields of query, mutation and subscription by name, computed
// fields by (type, field), and type resolvers for interfaces and unions. A field without a
// resolver takes the parent object's member of the same name.
//
// Ownership: keeps a reference to the schema it was made for.
// Threading: register everything before the first request; afterwards read-only and shared.

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphql/context.h"
#include "graphql/field_value.h"
#include "graphql/schema.h"
#include "util/result.h"

namespace qv::graphql {

using FieldResolver = std::function<FieldValue(const ResolveParams&)>;
// Names the object type of a value of an interface or union; empty when it cannot tell.
using TypeResolver =
    std::function<std::string_view(const nlohmann::json& value, const RequestContext& request)>;

class Resolvers {
public:
    explicit Resolvers(std::shared_ptr<const Schema> schema);

    // Each fails when the schema has no such root type or field, so typos show at start-up.
    Status query(std::string_view field, FieldResolver resolver);
    Status mutation(std::string_view field, FieldResolver resolver);
    // Subscription roots run once per published event and subscriber, with the event as the
    // parent value; return FieldValue::skip() to withhold the event from that subscriber. A
    // subscription field without a resolver delivers the event itself.
    Status subscription(std::string_view field, FieldResolver resolver);
    Status field(std::string_view type, std::string_view field, FieldResolver resolver);
    // Without one, an abstract type is resolved from the value's "__typename" member.
    Status type_resolver(std::string_view abstract_type, TypeResolver resolver);

    [[nodiscard]] const FieldResolver* find(const FieldDef& field) const {
        const FieldResolver& r = by_field_[field.id];
        return r ? &r : nullptr;
    }
    [[nodiscard]] const TypeResolver* find_type_resolver(const TypeDef& type) const;
    [[nodiscard]] const Schema& schema() const { return *schema_; }
    [[nodiscard]] const std::shared_ptr<const Schema>& schema_ptr() const { return schema_; }

private:
    Status set(const TypeDef* type, std::string_view type_label, std::string_view field,
               FieldResolver resolver);

    std::shared_ptr<const Schema> schema_;
    std::vector<FieldResolver> by_field_;  // indexed by FieldDef::id
    std::unordered_map<const TypeDef*, TypeResolver> by_type_;
};

}  // namespace qv::graphql
