#pragma once
// The GraphQL engine's front door for transports: prepare a request (parse, validate, pick the
// operation, coerce variables), then execute it once (query, mutation) or once per published
// event (subscription). The engine does no I/O; everything it knows of the application comes
// through resolvers and the RequestContext.
//
//   qv::graphql::Engine engine(std::move(resolvers), limits);
//   qv::graphql::Response r = engine.handle_http(body, ctx);     // one call per HTTP request
//
//   auto prepared = engine.prepare(request);                      // subscribe
//   if (auto r = engine.execute_event(*prepared, event, ctx)) {}  // per event and subscriber
//
// Ownership: the engine owns its resolver table (and through it shares the schema).
// Threading: immutable after construction but for an internal document cache under a mutex;
// every member function may be called from any thread at once.

#include <memory>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "graphql/context.h"
#include "graphql/document_cache.h"
#include "graphql/error.h"
#include "graphql/executor.h"
#include "graphql/limits.h"
#include "graphql/prepared_operation.h"
#include "graphql/request.h"
#include "graphql/resolvers.h"

namespace qv::graphql {

class Engine {
public:
    explicit Engine(Resolvers resolvers, Limits limits = {}, std::size_t document_cache_size = 256);

    [[nodiscard]] const Schema& schema() const { return resolvers_.schema(); }
    [[nodiscard]] const Limits& limits() const { return limits_; }

    // Parsed and validated document for `query`, from the cache when it was seen before.
    Outcome<std::shared_ptr<const Document>> document(std::string_view query) const;

    // Errors: syntax and validation errors, "Must provide operation name if query contains
    // multiple operations.", "Unknown operation named \"X\".", variable coercion errors and
    // variables above the page-size cap.
    Outcome<PreparedOperation> prepare(std::string_view query, std::string_view operation_name,
                                       const nlohmann::json& variables) const;
    Outcome<PreparedOperation> prepare(const GraphQLRequest& request) const;

    // Runs a query or mutation. root_value is the parent of root fields without a resolver.
    Response execute(const PreparedOperation& operation, const RequestContext& request,
                     const nlohmann::json& root_value = nullptr) const;

    // Runs a subscription's selection on one published event for one subscriber; nullopt when
    // the subscription's root resolver skipped the event for this subscriber.
    std::optional<Response> execute_event(const PreparedOperation& operation,
                                          const nlohmann::json& event,
                                          const RequestContext& request) const;

    // Body of a GraphQL POST to response: parse, prepare and execute. Operations of any type
    // are run; a transport that must refuse some (a subscription over HTTP, a mutation over
    // GET) prepares and checks type() itself.
    Response handle_http(std::string_view body, const RequestContext& request) const;

private:
    Resolvers resolvers_;
    Limits limits_;
    mutable DocumentCache cache_;
};

}  // namespace qv::graphql
