#pragma once
// Runs GraphQL for both transports: POST bodies on the API root, and operations arriving on
// the graphql-transport-ws socket, where subscriptions join the live-update bus.
//
// Ownership: shares the engine, authenticator and bus with whoever else holds them.
// Threading: thread-safe; called from I/O threads at once.

#include <memory>

#include "app/authenticator.h"
#include "graphql/engine.h"
#include "http/http_types.h"
#include "live/bus.h"
#include "ws/subscription_backend.h"

namespace qv::app {

class GraphqlService final : public ws::SubscriptionBackend {
public:
    // `services` are put into every request's context (storage, bus, clock…).
    GraphqlService(std::shared_ptr<const graphql::Engine> engine, std::shared_ptr<Authenticator> authenticator,
                   std::shared_ptr<live::Bus> bus, graphql::Services services);

    http::Response handle_http(const http::Request& request) const;

    Result<ws::Identity> authenticate(const nlohmann::json& payload) override;
    std::unique_ptr<ws::SubscriptionHandle> start(const ws::Identity& identity, const nlohmann::json& payload,
                                                  std::shared_ptr<ws::SubscriptionSink> sink) override;

private:
    [[nodiscard]] graphql::RequestContext context_for(std::optional<graphql::Viewer> viewer) const;

    std::shared_ptr<const graphql::Engine> engine_;
    std::shared_ptr<Authenticator> authenticator_;
    std::shared_ptr<live::Bus> bus_;
    graphql::Services services_;
};

}  // namespace qv::app
