#include "app/graphql_service.h"

#include "http/media_type.h"

#include "accounts/cookies.h"
#include "accounts/http_exchange.h"

namespace qv::app {
namespace bhttp = http::bhttp;

namespace {

// error_response() gives {"errors":[…]}; the socket's "error" message carries the bare list.
std::string error_list(const std::vector<graphql::GraphQLError>& errors) {
    std::string body = graphql::error_response(errors);
    constexpr std::string_view prefix = R"({"errors":)";
    if (body.starts_with(prefix) && body.ends_with('}')) {
        return body.substr(prefix.size(), body.size() - prefix.size() - 1);
    }
    return R"([{"message":"Internal error"}])";
}

// One subscription on the bus: runs its selection on each published record for its viewer.
class BusSubscriber final : public live::Subscriber {
public:
    BusSubscriber(std::shared_ptr<const graphql::Engine> engine, graphql::PreparedOperation operation,
                  graphql::RequestContext context, std::shared_ptr<ws::SubscriptionSink> sink)
        : engine_(std::move(engine)), operation_(std::move(operation)), context_(std::move(context)), sink_(std::move(sink)) {}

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

GraphqlService::GraphqlService(std::shared_ptr<const graphql::Engine> engine, std::shared_ptr<Authenticator> authenticator,
                               std::shared_ptr<live::Bus> bus, graphql::Services services)
    : engine_(std::move(engine)), authenticator_(std::move(authenticator)), bus_(std::move(bus)), services_(std::move(services)) {}

graphql::RequestContext GraphqlService::context_for(std::optional<graphql::Viewer> viewer) const {
    graphql::RequestContext context;
    context.viewer = std::move(viewer);
    context.services = services_;
    return context;
}

http::Response GraphqlService::handle_http(const http::Request& request) const {
    // JSON only: a cross-site page cannot send it without a preflight, which CORS refuses.
    if (!http::is_json_body(request)) {
        return http::make_error(request, bhttp::status::unsupported_media_type, "GraphQL requests must be application/json");
    }
    auto context = context_for(authenticator_->from_request(request));
    // Resolvers read the request's cookies and answer with cookies of their own through this.
    accounts::HttpExchange exchange;
    auto cookie_header = request[bhttp::field::cookie];
    exchange.cookies = accounts::parse_cookie_header(std::string_view(cookie_header.data(), cookie_header.size()));
    exchange.presented = context.viewer ? accounts::PresentedSession::valid
                         : authenticator_->presented_invalid(request) ? accounts::PresentedSession::rejected
                                                                      : accounts::PresentedSession::nothing;
    context.services.put(&exchange);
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
    auto response = engine_->execute(*prepared, context);
    auto answer = http::make_response(request, bhttp::status::ok, "application/json", std::move(response.body));
    for (const auto& cookie : exchange.set_cookies) {
        answer.insert(bhttp::field::set_cookie, cookie);
    }
    return answer;
}

Result<ws::Identity> GraphqlService::authenticate(const nlohmann::json& payload) {
    auto viewer = authenticator_->from_socket_payload(payload);
    if (!viewer) {
        return Error{viewer.error()};
    }
    ws::Identity identity;
    if (viewer->has_value()) {
        identity.user_id = (*viewer)->user_id;
        identity.team_id = (*viewer)->team_id;
    }
    return identity;
}

std::unique_ptr<ws::SubscriptionHandle> GraphqlService::start(const ws::Identity& identity, const nlohmann::json& payload,
                                                              std::shared_ptr<ws::SubscriptionSink> sink) {
    std::optional<graphql::Viewer> viewer;
    if (identity.user_id) {
        viewer = graphql::Viewer{*identity.user_id, identity.team_id.value_or("")};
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
    auto context = context_for(std::move(viewer));
    if (prepared->type() != graphql::OperationType::Subscription) {
        sink->next(engine_->execute(*prepared, context).body);
        sink->complete();
        return nullptr;
    }
    std::string topic(prepared->root_field());
    if (topic.empty()) {
        sink->error(error_list({graphql::GraphQLError("Subscription operations must select exactly one root field.")}));
        return nullptr;
    }
    auto subscriber = std::make_shared<BusSubscriber>(engine_, std::move(prepared.value()), std::move(context), sink);
    return std::make_unique<BusHandle>(bus_, bus_->add(std::move(topic), std::move(subscriber)));
}

}  // namespace qv::app
