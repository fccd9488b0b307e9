/*
 * Turns query text into a PreparedOperation and runs it through the free function
 * graphql::execute(). document() supplies a parsed, validated document from the cache or builds
 * one; prepare() picks the operation and checks whatever depends on this request's variables.
 * handle_http() chains parsing the body, preparing and executing, while a subscription is prepared
 * once and then run through execute_event() for published events. The document cache is the one
 * member that changes after construction.
 */
#include "graphql/engine.h"

#include <utility>

#include "graphql/cost.h"
#include "graphql/include_directives.h"
#include "graphql/input_coercion.h"
#include "graphql/parser.h"
#include "graphql/query_scope.h"
#include "graphql/validation.h"

namespace qv::graphql {

namespace {

using json = nlohmann::json;

// The first root field that is included; subscriptions have exactly one.
const Selection* first_root_field(const std::vector<Selection>& sels, const json& variables,
                                  std::uint32_t nesting) {
    // Bounds the recursion through fragments; the caller reports the null result as a missing root
    // field.
    if (nesting > 64) {
        return nullptr;
    }
    for (const Selection& s : sels) {
        if (!directive_says_include(s.directives, variables)) {
            continue;
        }
        if (s.kind == SelectionKind::Field) {
            return &s;
        }
        const auto& inner = s.kind == SelectionKind::InlineFragment ? s.selections
                                                                    : s.fragment->selections;
        // A fragment whose fields are all left out yields null, and the search goes on with the
        // next selection.
        if (const Selection* f = first_root_field(inner, variables, nesting + 1)) {
            return f;
        }
    }
    return nullptr;
}

}  // namespace

Engine::Engine(Resolvers resolvers, Limits limits, std::size_t document_cache_size)
    : resolvers_(std::move(resolvers)), limits_(limits), cache_(document_cache_size) {}

Outcome<std::shared_ptr<const Document>> Engine::document(std::string_view query) const {
    // The lock is not held while parsing, so two threads may build the same document. insert()
    // keeps the first, and the other caller still uses its own copy.
    if (auto doc = cache_.find(query)) {
        return doc;
    }
    auto parsed = parse_executable(std::string(query), limits_);
    if (!parsed) {
        return std::move(parsed.errors());
    }
    // Failures return before insert(), so the cache holds validated documents only and a bad query
    // is checked again when it is resent.
    std::vector<GraphQLError> errors = validate(schema(), **parsed, limits_);
    if (!errors.empty()) {
        return errors;
    }
    std::shared_ptr<const Document> doc = std::move(*parsed);
    cache_.insert(query, doc);
    return doc;
}

Outcome<PreparedOperation> Engine::prepare(std::string_view query, std::string_view operation_name,
                                           const json& variables) const {
    auto doc = document(query);
    if (!doc) {
        return std::move(doc.errors());
    }
    const OperationDefinition* op = nullptr;
    const auto& ops = (*doc)->operations;
    if (operation_name.empty()) {
        // Without a name the choice must be unambiguous, so exactly one operation is required.
        if (ops.size() != 1) {
            return GraphQLError("Must provide operation name if query contains multiple operations.");
        }
        op = &ops.front();
    } else {
        for (const OperationDefinition& candidate : ops) {
            if (candidate.name == operation_name) {
                op = &candidate;
                break;
            }
        }
        if (op == nullptr) {
            return GraphQLError("Unknown operation named \"" + std::string(operation_name) + "\".");
        }
    }
    // Coercion comes first because the page-size check, the cost estimate and the subscription
    // arguments below read the coerced values.
    auto coerced = coerce_variables(*op, variables, limits_);
    if (!coerced) {
        return std::move(coerced.errors());
    }
    std::vector<GraphQLError> errors;
    // Validation sees no variable values, and its result is cached for later requests, so page
    // sizes given by variables are checked here for each request. All offending variables are
    // reported together.
    for (std::string_view name : op->page_size_variables) {
        auto it = coerced->find(std::string(name));
        if (it != coerced->end() && it->is_number() &&
            it->get<double>() > static_cast<double>(limits_.max_page_size)) {
            errors.emplace_back("Variable \"$" + std::string(name) +
                                "\" exceeds the maximum page size of " +
                                std::to_string(limits_.max_page_size) + ".");
        }
    }
    if (!errors.empty()) {
        return errors;
    }
    if (auto cost = estimate_cost(*op, *coerced, limits_); cost > limits_.max_cost) {
        return GraphQLError("Operation is too costly: its estimated cost " + std::to_string(cost) + " exceeds the maximum of " +
                                std::to_string(limits_.max_cost) + "; ask for smaller pages or fewer fields.",
                            op->loc);
    }
    // `op` points into the document, so the prepared operation is given the shared pointer along
    // with it. `coerced` is moved from here on; use prepared.variables_.
    PreparedOperation prepared(*doc, op, std::move(*coerced));
    if (op->type == OperationType::Subscription) {
        // The root field depends on @skip and @include, hence on the variables. Its arguments are
        // coerced now so that a bad one is refused when subscribing, not at the first event.
        const Selection* root = first_root_field(op->selections, prepared.variables_, 0);
        if (root == nullptr || root->field == nullptr) {
            return GraphQLError("Subscription must select one root field.", op->loc);
        }
        prepared.root_field_ = root->name;
        LiteralError error;
        if (!coerce_arguments(root->field->args, root->arguments, prepared.variables_,
                              prepared.root_arguments_, error)) {
            return GraphQLError(std::move(error.message), root->loc);
        }
    }
    return prepared;
}

Outcome<PreparedOperation> Engine::prepare(const GraphQLRequest& request) const {
    return prepare(request.query, request.operation_name, request.variables);
}

Response Engine::execute(const PreparedOperation& operation, const RequestContext& request,
                         const json& root_value) const {
    // Reads share one snapshot. In a mutation the store ends it before any write (a write
    // transaction begins on fresh data), and the reads after the write (the published record,
    // the answer) share a new one.
    QueryScopeGuard scope(operation.type() != OperationType::Subscription
                              ? request.services.get<QueryScope>()
                              : nullptr);
    // The qualified name is needed: inside the class, plain execute would find the member
    // function.
    return graphql::execute(resolvers_, limits_, operation, request, root_value,
                            ExecutionMode::Request)
        .response;
}

std::optional<Response> Engine::execute_event(const PreparedOperation& operation, const json& event,
                                              const RequestContext& request) const {
    // The guard lives until this function returns, so it covers the whole run for this event.
    QueryScopeGuard scope(request.services.get<QueryScope>());
    ExecutionOutcome outcome =
        graphql::execute(resolvers_, limits_, operation, request, event, ExecutionMode::Event);
    if (outcome.skipped) {
        return std::nullopt;
    }
    return std::move(outcome.response);
}

Response Engine::handle_http(std::string_view body, const RequestContext& request) const {
    auto failed = [](const std::vector<GraphQLError>& errors) {
        Response r;
        r.body = error_response(errors);
        r.error_count = errors.size();
        // Set for errors found before execution starts; errors raised by fields during execution
        // reach the response without this flag.
        r.request_error = true;
        return r;
    };
    auto parsed = parse_request_body(body, limits_);
    if (!parsed) {
        return failed(parsed.errors());
    }
    auto prepared = prepare(*parsed);
    if (!prepared) {
        return failed(prepared.errors());
    }
    return execute(*prepared, request);
}

}  // namespace qv::graphql
