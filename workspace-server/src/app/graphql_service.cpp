/*
 * Runs GraphQL operations for HTTP requests and for socket messages through one shared engine.
 * Both paths parse, prepare and apply the same limit on authentication fields before anything
 * executes. HTTP then executes and adds cookies and any throttle status to the answer; the socket
 * path queues queries and mutations on the worker pool, while a subscription joins the bus under
 * its root field's name and stays until its handle is destroyed. A mutex-guarded counter of queued
 * work lets shutdown wait for the pool to drain.
 */
#include "app/graphql_service.h"

#include <boost/asio/post.hpp>

#include "accounts/auth_operations.h"
#include "accounts/cookies.h"
#include "accounts/http_exchange.h"
#include "accounts/names.h"
#include "accounts/request_origin.h"
#include "accounts/session_events.h"
#include "graphql/root_fields.h"
#include "http/media_type.h"
#include "util/log.h"

namespace qv::app {
namespace bhttp = http::bhttp;

namespace {

// error_response() gives {"errors":[…]}; the socket's "error" message carries the bare list.
std::string error_list(const std::vector<graphql::GraphQLError>& errors) {
    std::string body = graphql::error_response(errors);
    constexpr std::string_view prefix = R"({"errors":)";
    if (body.starts_with(prefix) && body.ends_with('}')) {
        // Cuts off the 10-character prefix and the closing brace. For
        // {"errors":[{"message":"x"}]}, 28 characters long, this takes 17 characters from offset
        // 10: [{"message":"x"}].
        return body.substr(prefix.size(), body.size() - prefix.size() - 1);
    }
    // Keeps the socket message a well-formed list even if the response has another shape.
    return R"([{"message":"Internal error"}])";
}

// One subscription on the bus: runs its selection on each published record for its viewer.
class BusSubscriber final : public live::Subscriber {
public:
    // Holds its own operation and context because records arrive long after start() has returned;
    // the engine and the sink are shared.
    BusSubscriber(std::shared_ptr<const graphql::Engine> engine, graphql::PreparedOperation operation,
                  graphql::RequestContext context, std::shared_ptr<ws::SubscriptionSink> sink)
        : engine_(std::move(engine)), operation_(std::move(operation)), context_(std::move(context)), sink_(std::move(sink)) {}

    // The return value tells the bus whether to go on delivering. A record that yields no response
    // must therefore still return true, or one unrelated event would end the subscription.
    bool deliver(const nlohmann::json& record) override {
        auto response = engine_->execute_event(operation_, record, context_);
        if (!response) {
            return true;  // not for this viewer, or not matching its variables
        }
        return sink_->next(std::move(response->body));
    }

private:
    std::shared_ptr<const graphql::Engine> engine_;
    graphql::PreparedOperation operation_;
    graphql::RequestContext context_;
    std::shared_ptr<ws::SubscriptionSink> sink_;
};

// Requires identity.user_id to be set, since dereferencing an empty optional is undefined;
// standing() and start() check it first. A missing team becomes an empty string.
graphql::Viewer viewer_of(const ws::Identity& identity) {
    return {*identity.user_id, identity.team_id.value_or(""), identity.session_id, identity.expires_at};
}

// Waits on the bus for the announcement that ends one connection's session or team.
class SessionWatcher final : public live::Subscriber {
public:
    SessionWatcher(ws::Identity identity, std::function<void(ws::Standing)> changed)
        : identity_(std::move(identity)), changed_(std::move(changed)) {}

    bool deliver(const nlohmann::json& event) override {
        auto standing = accounts::standing_after(event, identity_.user_id.value_or(""), identity_.session_id,
                                                 identity_.team_id.value_or(""));
        if (standing == accounts::Standing::live) {
            return true;
        }
        // Translates between two separate enums. Live has already returned above, so whatever is
        // not ended is reported as lost access.
        changed_(standing == accounts::Standing::ended ? ws::Standing::ended : ws::Standing::lost_access);
        return false;  // heard once; the connection is closing
    }

private:
    ws::Identity identity_;
    std::function<void(ws::Standing)> changed_;
};

// Several sign-ins (or code checks) in one document would multiply what one request may try.
std::optional<graphql::GraphQLError> too_many_authentications(const graphql::PreparedOperation& operation) {
    // None or one passes. Two or more refuse the whole document before execution, so not even the
    // first of them runs.
    if (accounts::authentication_fields(graphql::root_field_names(operation)) <= 1) return std::nullopt;
    return graphql::GraphQLError(accounts::kOneAuthenticationOperation);
}

// A throttled request: 429 with Retry-After, the GraphQL errors, and the `details.message` that
// the client's other rate-limited calls read.
void mark_throttled(http::Response& answer, std::int64_t retry_after_seconds) {
    answer.result(bhttp::status::too_many_requests);
    answer.set(bhttp::field::retry_after, std::to_string(retry_after_seconds));
    // Parsing with exceptions off yields a discarded value for bad JSON, which is not an object.
    // The body then stays as it was and only the status and Retry-After change.
    auto body = nlohmann::json::parse(answer.body(), nullptr, false);
    if (body.is_object()) {
        body["details"] = {{"message", accounts::kTooManyAttempts}};
        // The replace handler substitutes invalid UTF-8, where the default would throw.
        answer.body() = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // The body has grown, so Content-Length must be worked out again.
        answer.prepare_payload();
    }
}

// Ties a bus registration to an object's lifetime: destroying the handle removes the subscriber.
// It cannot be copied, because two copies would remove the same token twice. Holding the bus by
// shared_ptr keeps it alive for that last call.
class BusHandle final : public ws::SubscriptionHandle {
public:
    BusHandle(std::shared_ptr<live::Bus> bus, live::Bus::Token token) : bus_(std::move(bus)), token_(token) {}
    ~BusHandle() override { bus_->remove(token_); }
    BusHandle(const BusHandle&) = delete;
    BusHandle& operator=(const BusHandle&) = delete;

private:
    std::shared_ptr<live::Bus> bus_;
    live::Bus::Token token_;
};

}  // namespace

// A worker count of 0 is raised to 1, as a pool without threads would never run what is queued.
GraphqlService::GraphqlService(std::shared_ptr<const graphql::Engine> engine, std::shared_ptr<Authenticator> authenticator,
                               std::shared_ptr<live::Bus> bus, graphql::Services services, std::size_t workers)
    : engine_(std::move(engine)),
      authenticator_(std::move(authenticator)),
      bus_(std::move(bus)),
      services_(std::move(services)),
      workers_(workers == 0 ? 1 : workers) {}

// An explicit join lets queued work finish. Left to its own destructor, the pool would stop first
// and drop work that had not begun.
GraphqlService::~GraphqlService() { workers_.join(); }

// Counts the work before posting it, so wait_idle() cannot see zero while an item is on its way to
// the pool. The work must not let an exception out: that would skip done_one() and the count would
// never return to zero.
template <class Work>
void GraphqlService::run_on_workers(Work work) {
    {
        std::lock_guard lock(idle_mutex_);
        ++queued_;
    }
    boost::asio::post(workers_, [this, work = std::move(work)]() mutable {
        work();
        done_one();
    });
}

void GraphqlService::done_one() {
    std::lock_guard lock(idle_mutex_);
    // With two items outstanding, the first to finish takes the count from 2 to 1 silently and the
    // second takes it to 0 and wakes the waiters. Changing it under the mutex means a waiter
    // cannot miss that wake-up.
    if (--queued_ == 0) idle_.notify_all();
}

void GraphqlService::wait_idle() {
    std::unique_lock lock(idle_mutex_);
    // Returns at once when nothing is outstanding. The predicate is checked again after each
    // wake-up, so a spurious one, or work queued meanwhile, keeps it waiting.
    idle_.wait(lock, [this] { return queued_ == 0; });
}

void GraphqlService::run_async(std::function<http::Response()> work, http::Response on_failure, http::Reply reply) {
    run_on_workers([work = std::move(work), on_failure = std::move(on_failure), reply = std::move(reply)]() mutable {
        // Work that throws costs its own request only.
        std::optional<http::Response> answer;
        // Only the work is inside the try. With reply() in there too, a throw from it would lead
        // to a second reply for the same request.
        try {
            answer.emplace(work());
        } catch (const std::exception& e) {
            log::error("api.worker_threw", {{"error", e.what()}});
        } catch (...) {
            log::error("api.worker_threw", {{"error", "unknown"}});
        }
        if (!answer) {
            // The fallback was built before the work was queued, so nothing has to be derived from
            // the failed request here. Keep-alive is turned off, so the connection closes after
            // this answer.
            answer.emplace(std::move(on_failure));
            answer->keep_alive(false);
        }
        reply(std::move(*answer));
    });
}

void GraphqlService::handle_http_async(http::Request request, std::string client_address, http::Reply reply) {
    // Must come before the move below, because the error answer is built from the request.
    auto failure = http::make_error(request, bhttp::status::internal_server_error, "internal server error");
    // std::function needs a copyable callable. Sharing the request means that copying the callable
    // copies a pointer and not the whole body.
    auto shared = std::make_shared<http::Request>(std::move(request));
    run_async([this, shared, client_address = std::move(client_address)] { return handle_http(*shared, client_address); },
              std::move(failure), std::move(reply));
}

// Gives each operation its own service set, so the per-request entries added later do not end up
// in services_, which concurrent operations read.
graphql::RequestContext GraphqlService::context_for(std::optional<graphql::Viewer> viewer) const {
    graphql::RequestContext context;
    context.viewer = std::move(viewer);
    context.services = services_;
    return context;
}

http::Response GraphqlService::handle_http(const http::Request& request, const std::string& client_address) const {
    // JSON only: a cross-site page cannot send it without a preflight, which CORS refuses.
    if (!http::is_json_body(request)) {
        return http::make_error(request, bhttp::status::unsupported_media_type, "GraphQL requests must be application/json");
    }
    auto context = context_for(authenticator_->from_request(request));
    // Resolvers read the request's cookies and answer with cookies of their own through this.
    accounts::HttpExchange exchange;
    auto cookie_header = request[bhttp::field::cookie];
    exchange.cookies = accounts::parse_cookie_header(std::string_view(cookie_header.data(), cookie_header.size()));
    // Three cases: a viewer was found, credentials came but were refused, or none came. The second
    // check runs only when there is no viewer.
    exchange.presented = context.viewer ? accounts::PresentedSession::valid
                         : authenticator_->presented_invalid(request) ? accounts::PresentedSession::rejected
                                                                      : accounts::PresentedSession::nothing;
    // Registers the address of a local. This holds because execute() finishes before this function
    // returns; nothing may keep the pointer longer.
    context.services.put(&exchange);
    accounts::RequestOrigin origin{client_address};
    context.services.put(&origin);
    auto parsed = graphql::parse_request_body(request.body(), engine_->limits());
    if (!parsed) {
        return http::make_response(request, bhttp::status::bad_request, "application/json", graphql::error_response(parsed.errors()));
    }
    auto prepared = engine_->prepare(*parsed);
    if (!prepared) {
        return http::make_response(request, bhttp::status::bad_request, "application/json", graphql::error_response(prepared.errors()));
    }
    if (prepared->type() == graphql::OperationType::Subscription) {
        graphql::GraphQLError error("Subscriptions are served over the WebSocket only.");
        return http::make_response(request, bhttp::status::bad_request, "application/json", graphql::error_response({error}));
    }
    if (auto refused = too_many_authentications(*prepared)) {
        return http::make_response(request, bhttp::status::bad_request, "application/json", graphql::error_response({*refused}));
    }
    auto response = engine_->execute(*prepared, context);
    // Once an operation has executed, errors from its fields travel in the body with status 200.
    // The 400 answers above are for requests that never ran.
    auto answer = http::make_response(request, bhttp::status::ok, "application/json", std::move(response.body));
    // insert() adds one header line per cookie, where set() would keep only the last.
    for (const auto& cookie : exchange.set_cookies) {
        answer.insert(bhttp::field::set_cookie, cookie);
    }
    // Zero means no throttling. The value is read after execution because resolvers reach this
    // origin through the context.
    if (origin.retry_after_seconds > 0) mark_throttled(answer, origin.retry_after_seconds);
    return answer;
}

// Has three outcomes: an error for a refused payload, an identity without user_id for a guest, and
// a full identity for a signed-in viewer. The other socket methods tell guests apart by that empty
// user_id.
Result<ws::Identity> GraphqlService::authenticate(const nlohmann::json& payload) {
    auto viewer = authenticator_->from_socket_payload(payload);
    if (!viewer) {
        return Error{viewer.error()};
    }
    ws::Identity identity;
    if (viewer->has_value()) {
        identity.user_id = (*viewer)->user_id;
        identity.team_id = (*viewer)->team_id;
        identity.session_id = (*viewer)->session_id;
        identity.expires_at = (*viewer)->expires_at;
    }
    return identity;
}

ws::Standing GraphqlService::standing(const ws::Identity& identity) {
    // A guest has no session that could end.
    if (!identity.user_id) {
        return ws::Standing::live;
    }
    switch (authenticator_->standing(viewer_of(identity))) {
        case ViewerStanding::live: return ws::Standing::live;
        case ViewerStanding::lost_access: return ws::Standing::lost_access;
        case ViewerStanding::ended: break;
    }
    return ws::Standing::ended;
}

// Guests get a null handle, as there is no session to watch. For others the caller must keep the
// handle: dropping it takes the watcher off the bus.
std::unique_ptr<ws::SubscriptionHandle> GraphqlService::watch(const ws::Identity& identity,
                                                              std::function<void(ws::Standing)> changed) {
    if (!identity.user_id) {
        return nullptr;
    }
    auto watcher = std::make_shared<SessionWatcher>(identity, std::move(changed));
    return std::make_unique<BusHandle>(bus_, bus_->add(std::string(accounts::kSessionTopic), std::move(watcher)));
}

// Returns a handle only for a subscription. Null covers both a refused operation and a query or
// mutation now queued on the workers, so the outcome of those reaches the client through the sink
// alone.
std::unique_ptr<ws::SubscriptionHandle> GraphqlService::start(const ws::Identity& identity, const nlohmann::json& payload,
                                                              std::shared_ptr<ws::SubscriptionSink> sink) {
    std::optional<graphql::Viewer> viewer;
    if (identity.user_id) {
        viewer = viewer_of(identity);
    }
    auto request = graphql::request_from_json(payload, engine_->limits());
    if (!request) {
        sink->error(error_list(request.errors()));
        return nullptr;
    }
    auto prepared = engine_->prepare(*request);
    if (!prepared) {
        sink->error(error_list(prepared.errors()));
        return nullptr;
    }
    if (auto refused = too_many_authentications(*prepared)) {
        sink->error(error_list({*refused}));
        return nullptr;
    }
    auto context = context_for(std::move(viewer));
    if (prepared->type() != graphql::OperationType::Subscription) {
        // Everything is moved or copied into the closure, since identity and payload are
        // references that may be gone when a worker runs it.
        run_on_workers([this, operation = std::move(prepared.value()), context = std::move(context), sink,
                        origin = accounts::RequestOrigin{identity.client_address}]() mutable {
            // The address is taken here, inside the running closure. Taken earlier, it would
            // dangle once the closure was moved into the queue.
            context.services.put(&origin);
            try {
                auto response = engine_->execute(operation, context);
                // A single result followed by complete is how the protocol ends a query or
                // mutation. An error message ends the operation by itself, so the handlers below
                // send no complete.
                sink->next(std::move(response.body));
                sink->complete();
            } catch (const std::exception& e) {
                log::error("graphql.operation_threw", {{"error", e.what()}});
                sink->error(R"([{"message":"Internal error"}])");
            } catch (...) {
                log::error("graphql.operation_threw", {{"error", "unknown"}});
                sink->error(R"([{"message":"Internal error"}])");
            }
        });
        return nullptr;
    }
    // The root field's name is the bus topic, so publishers must use exactly that name. It is
    // copied into a string before the prepared operation is moved away below.
    std::string topic(prepared->root_field());
    if (topic.empty()) {
        sink->error(error_list({graphql::GraphQLError("Subscription operations must select exactly one root field.")}));
        return nullptr;
    }
    auto subscriber = std::make_shared<BusSubscriber>(engine_, std::move(prepared.value()), std::move(context), sink);
    return std::make_unique<BusHandle>(bus_, bus_->add(std::move(topic), std::move(subscriber)));
}

}  // namespace qv::app
