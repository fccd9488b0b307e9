#include "app/workspace.h"

#include "graphql/schema.h"

namespace qv::app {

Result<Workspace> build_workspace(const Settings& settings, std::shared_ptr<storage::Store> store,
                                  std::shared_ptr<Authenticator> authenticator) {
    auto schema = graphql::Schema::from_sdl(std::string(embedded::schema_sdl()));
    if (!schema) {
        return Error{"the compiled-in schema does not load: " + schema.error()};
    }
    graphql::Resolvers resolvers(schema.value());
    // Domains register their resolvers here as they are built.

    graphql::Limits limits;
    limits.allow_introspection = settings.development;
    Workspace workspace;
    workspace.store = std::move(store);
    workspace.bus = std::make_shared<live::Bus>();
    workspace.engine = std::make_shared<const graphql::Engine>(std::move(resolvers), limits);
    graphql::Services services;
    services.put(workspace.bus.get());
    services.put(workspace.store.get());
    workspace.graphql = std::make_shared<GraphqlService>(workspace.engine, std::move(authenticator), workspace.bus, services);
    return workspace;
}

}  // namespace qv::app
