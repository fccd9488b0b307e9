#pragma once
// Runs GraphQL for both transports: POST bodies on the API root, and operations arriving on
// the graphql-transport-ws socket, where subscriptions join the live-update bus.
//
// Operations run on a pool of GraphQL workers owned here, never on the I/O threads: a slow
// operation (a sign-in's password check) holds one worker, and the listeners keep serving.
// Subscriptions are started on the caller's thread (they only join the bus).
//
// Ownership: shares the engine, authenticator and bus with whoever else holds them; owns the
// workers, which it joins when destroyed.
// Threading: thread-safe; called from I/O threads at once.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <boost/asio/thread_pool.hpp>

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
                   std::shared_ptr<live::Bus> bus, graphql::Services services, std::size_t workers = 4);
    ~GraphqlService() override;
    GraphqlService(const GraphqlService&) = delete;
    GraphqlService& operator=(const GraphqlService&) = delete;

    // Runs a POST on the workers and hands the answer to `reply` there. `client_address` is the
    // connection's remote address (for the sign-in throttle).
    void handle_http_async(http::Request request, std::string client_address, http::Reply reply);
    // Runs any other slow API work (REST handlers that call out to other services) on the same
    // workers, answering through `reply` there.
    void run_async(std::function<http::Response()> work, http::Response on_failure, http::Reply reply);
    // The same, on the caller's thread.
    http::Response handle_http(const http::Request& request, const std::string& client_address = {}) const;
    // Returns once no operation handed to the workers is queued or running (server shutdown:
    // the answers are posted to I/O contexts that are about to go away).
    void wait_idle();

    Result<ws::Identity> authenticate(const nlohmann::json& payload) override;
    std::unique_ptr<ws::SubscriptionHandle> start(const ws::Identity& identity, const nlohmann::json& payload,
                                                  std::shared_ptr<ws::SubscriptionSink> sink) override;
    ws::Standing standing(const ws::Identity& identity) override;
    // Listens for the session announcements of accounts/session_events.h.
    std::unique_ptr<ws::SubscriptionHandle> watch(const ws::Identity& identity, std::function<void(ws::Standing)> changed) override;

private:
    [[nodiscard]] graphql::RequestContext context_for(std::optional<graphql::Viewer> viewer) const;
    // Queues `work` on the workers, counted for wait_idle().
    template <class Work>
    void run_on_workers(Work work);
    void done_one();

    std::shared_ptr<const graphql::Engine> engine_;
    std::shared_ptr<Authenticator> authenticator_;
    std::shared_ptr<live::Bus> bus_;
    graphql::Services services_;
    std::mutex idle_mutex_;
    std::condition_variable idle_;
    std::size_t queued_ = 0;
    // Last, so the workers are joined before anything they use goes away.
    boost::asio::thread_pool workers_;
};

}  // namespace qv::app
