/*
 * Fills and reads the lookup tables that map schema fields and abstract types to callbacks. The
 * registration methods for root and named-type fields end in set, which checks the names against
 * the schema and stores by field id; type resolvers are stored by type pointer. A failed
 * registration returns an error and leaves the tables as they were.
 */
#include "graphql/resolvers.h"

#include <string>
#include <utility>

#include "graphql/introspection.h"

namespace qv::graphql {

Resolvers::Resolvers(std::shared_ptr<const Schema> schema)
    : schema_(std::move(schema)), by_field_(schema_->field_count()) {
    // Runs in the body because by_field_ must already have one slot per schema field.
    install_introspection(*this);
}

Status Resolvers::set(const TypeDef* type, std::string_view type_label, std::string_view field,
                      FieldResolver resolver) {
    if (type == nullptr) {
        return Error{"The schema has no " + std::string(type_label) + " type."};
    }
    const FieldDef* f = type->field(field);
    if (f == nullptr) {
        return Error{"Type " + std::string(type->name) + " has no field \"" + std::string(field) +
                     "\"."};
    }
    // Registering the same field again replaces the earlier resolver.
    by_field_[f->id] = std::move(resolver);
    return ok_status();
}

Status Resolvers::query(std::string_view field, FieldResolver resolver) {
    return set(schema_->query_type(), "query", field, std::move(resolver));
}

Status Resolvers::mutation(std::string_view field, FieldResolver resolver) {
    return set(schema_->mutation_type(), "mutation", field, std::move(resolver));
}

Status Resolvers::subscription(std::string_view field, FieldResolver resolver) {
    return set(schema_->subscription_type(), "subscription", field, std::move(resolver));
}

Status Resolvers::field(std::string_view type, std::string_view field, FieldResolver resolver) {
    const TypeDef* t = schema_->type(type);
    if (t == nullptr) {
        return Error{"Unknown type \"" + std::string(type) + "\"."};
    }
    return set(t, type, field, std::move(resolver));
}

Status Resolvers::type_resolver(std::string_view abstract_type, TypeResolver resolver) {
    const TypeDef* t = schema_->type(abstract_type);
    // Object types, scalars and unknown names share this one refusal.
    if (t == nullptr || !t->is_abstract()) {
        return Error{"\"" + std::string(abstract_type) + "\" is not an interface or union."};
    }
    // The pointer stays a valid key because schema_ keeps the schema alive.
    by_type_[t] = std::move(resolver);
    return ok_status();
}

const TypeResolver* Resolvers::find_type_resolver(const TypeDef& type) const {
    auto it = by_type_.find(&type);
    // Null tells the caller that nothing was registered for this type.
    return it == by_type_.end() ? nullptr : &it->second;
}

}  // namespace qv::graphql
