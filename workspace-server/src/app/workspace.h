#pragma once
// The composition root of the API: the compiled-in schema, the resolvers of every domain, the
// GraphQL engine, the live-update bus, and the service both transports call.
//
// Ownership: the returned pieces are shared; they live as long as the last holder.

#include <memory>

#include "accounts/accounts.h"
#include "app/api_routes.h"
#include "app/authenticator.h"
#include "app/graphql_service.h"
#include "config/settings.h"
#include "files/object_removal.h"
#include "live/bus.h"
#include "storage/store.h"
#include "util/result.h"

namespace qv::embedded {
std::string_view schema_sdl();
}

namespace qv::app {

struct Workspace {
    std::shared_ptr<storage::Store> store;
    std::shared_ptr<live::Bus> bus;
    std::shared_ptr<const graphql::Engine> engine;
    std::shared_ptr<GraphqlService> graphql;
    std::shared_ptr<accounts::Accounts> accounts;
    std::shared_ptr<files::ObjectRemoval> object_removal;
    // REST endpoints under /api/ that domains add (OAuth starts, internal service calls, ...).
    std::vector<RestMount> rest;

    [[nodiscard]] ApiBackends backends() const { return {graphql, graphql, rest}; }
};

// Resolvers reach the store, the bus and the account service through the request context's
// services. Sessions are signed with `session_key` (see secrets.h).
Result<Workspace> build_workspace(const Settings& settings, std::shared_ptr<storage::Store> store,
                                  const std::string& session_key);

}  // namespace qv::app
