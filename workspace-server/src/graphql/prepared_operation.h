#pragma once
// One operation of a parsed and validated document, with its coerced variables: what a
// transport keeps between preparing a request and running it (for a subscription, for as long
// as the subscription lives, running it once per event).
//
// Ownership: shares the immutable document (documents are cached and reused across requests).
// Threading: immutable; may be executed from any thread, also concurrently.

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "graphql/ast.h"

namespace qv::graphql {

class PreparedOperation {
public:
    PreparedOperation(std::shared_ptr<const Document> doc, const OperationDefinition* op,
                      nlohmann::json variables)
        : doc_(std::move(doc)), op_(op), variables_(std::move(variables)) {}

    [[nodiscard]] OperationType type() const { return op_->type; }
    [[nodiscard]] std::string_view name() const { return op_->name; }
    [[nodiscard]] const nlohmann::json& variables() const { return variables_; }
    [[nodiscard]] const OperationDefinition& operation() const { return *op_; }

    // Subscriptions: the one root field selected and its coerced arguments, so the transport
    // can route published events (e.g. "subTask" with {"team": "..."}).
    [[nodiscard]] std::string_view root_field() const { return root_field_; }
    [[nodiscard]] const nlohmann::json& root_arguments() const { return root_arguments_; }

private:
    friend class Engine;

    std::shared_ptr<const Document> doc_;
    const OperationDefinition* op_;
    nlohmann::json variables_;
    std::string_view root_field_;
    nlohmann::json root_arguments_ = nlohmann::json::object();
};

}  // namespace qv::graphql
