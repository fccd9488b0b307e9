#pragma once
// The graphql-transport-ws subprotocol as a state machine without I/O: text frames in, frames
// and at most one close out. The socket session feeds it; tests drive it directly.
//
// Threading: not thread-safe; the owning connection calls it from its own strand only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "ws/subscription_backend.h"

namespace qv::ws {

// The protocol's close codes.
enum class CloseCode : std::uint16_t {
    normal = 1000,
    going_away = 1001,
    try_again_later = 1013,  // the subscriber could not keep up; it should reconnect
    internal_error = 4500,
    bad_request = 4400,
    unauthorized = 4401,
    forbidden = 4403,
    subprotocol_not_acceptable = 4406,
    init_timeout = 4408,
    duplicate_subscriber = 4409,
    too_many_init = 4429,
};

// Where the protocol sends its output. Implemented by the socket session.
class Output {
public:
    virtual ~Output() = default;
    virtual void send(std::string text) = 0;
    virtual void close(CloseCode code, std::string_view reason) = 0;
};

// Operations one connection may run at once (subscriptions, and queries not answered yet);
// guests, who need no more than a public page's few, get far fewer.
struct OperationCaps {
    std::size_t signed_in = 100;
    std::size_t guest = 10;
};

class Protocol {
public:
    // `sink_factory` makes the per-subscription sink through which the backend delivers results;
    // it must route them back to this connection's strand.
    using SinkFactory = std::function<std::shared_ptr<SubscriptionSink>(const std::string& id)>;

    // `client_address` is the connection's remote address, handed on to the backend.
    Protocol(SubscriptionBackend& backend, Output& output, SinkFactory sink_factory, OperationCaps caps = {},
             std::string client_address = {});
    ~Protocol();
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    void on_text(std::string_view frame);
    void on_binary();
    // The acknowledgement deadline passed.
    void on_init_timeout();
    // The socket closed (either side): cancels every running subscription.
    void on_closed();

    // Results of a running operation, called on the connection's strand by the sinks. Results
    // for an id the client has completed (or that never ran) are dropped.
    void deliver_next(const std::string& id, const std::string& payload);
    void deliver_error(const std::string& id, const std::string& errors);
    void deliver_complete(const std::string& id);
    [[nodiscard]] bool running(const std::string& id) const { return running_.contains(id); }

    // The identity's session ended or lost its team while the connection was open.
    void on_standing_lost(Standing standing);

    [[nodiscard]] bool acknowledged() const { return acknowledged_; }
    // Established by connection_init; empty before the acknowledgement.
    [[nodiscard]] const std::optional<Identity>& identity() const { return identity_; }
    [[nodiscard]] std::size_t active_subscriptions() const { return running_.size(); }

private:
    void fail(CloseCode code, std::string_view reason);
    // False (and the connection closed) when a signed-in identity no longer holds.
    bool still_standing();
    void on_init(const nlohmann::json& message);
    void on_subscribe(const nlohmann::json& message);
    void on_complete(const nlohmann::json& message);

    SubscriptionBackend& backend_;
    Output& output_;
    SinkFactory sink_factory_;
    OperationCaps caps_;
    std::string client_address_;
    bool init_received_ = false;
    bool acknowledged_ = false;
    bool closed_ = false;
    std::optional<Identity> identity_;
    std::map<std::string, std::unique_ptr<SubscriptionHandle>, std::less<>> running_;
};

}  // namespace qv::ws
