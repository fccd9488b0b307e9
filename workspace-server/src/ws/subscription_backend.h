#pragma once
// What the socket protocol needs from the application: who is connecting, and how to run an
// operation for them. Kept apart from the GraphQL engine so the protocol can be tested alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "util/result.h"

namespace qv::ws {

// Who is on the other end, as established by connection_init.
struct Identity {
    std::optional<std::string> user_id;  // absent for guests
    std::optional<std::string> team_id;
    std::string session_id{};            // the sign-in the token belongs to
    std::int64_t expires_at = 0;         // when the presented token expires (unix seconds)
    // The connection's remote address, filled in by the socket (not by the backend).
    std::string client_address{};
};

// Whether a connection's identity still holds. An ended one is closed with 4401 and the reason
// "Token expired or invalid", which makes the client renew its session and connect again (or
// sign in, when renewing is refused); one that lost access to its team is closed with 4403.
enum class Standing { live, ended, lost_access };

// Receives the results of one subscription. Thread-safe: the backend may call it from any
// thread (for example the live-update bus publishing a write made elsewhere).
class SubscriptionSink {
public:
    virtual ~SubscriptionSink() = default;
    // `payload` is a serialized execution result {"data":…,"errors":…}. Returns false when the
    // connection is gone or has been closed for being too slow; the backend may stop then.
    virtual bool next(std::string payload) = 0;
    // `errors` is a serialized JSON array of GraphQL errors; ends the subscription.
    virtual void error(std::string errors) = 0;
    // Ends the subscription normally.
    virtual void complete() = 0;
};

// Cancels its subscription when destroyed (client "complete" or connection closed).
class SubscriptionHandle {
public:
    virtual ~SubscriptionHandle() = default;
};

class SubscriptionBackend {
public:
    virtual ~SubscriptionBackend() = default;
    // The connection_init payload (null when the client sent none). An error refuses the
    // connection (4403); the text is not sent to the client.
    virtual Result<Identity> authenticate(const nlohmann::json& payload) = 0;
    // Starts an operation ({"query","operationName","variables","extensions"}). A query or
    // mutation delivers one `next` and `complete`; a subscription delivers `next` per event.
    // Results may be delivered before this returns. Returns nullptr when nothing keeps running.
    virtual std::unique_ptr<SubscriptionHandle> start(const Identity& identity, const nlohmann::json& payload,
                                                      std::shared_ptr<SubscriptionSink> sink) = 0;
    // Asked before each operation of a signed-in connection.
    virtual Standing standing(const Identity& /*identity*/) { return Standing::live; }
    // Calls `changed` (from any thread, at most once) when the identity's session ends or loses
    // its team, for as long as the handle lives; nullptr when nothing is watched.
    virtual std::unique_ptr<SubscriptionHandle> watch(const Identity& /*identity*/, std::function<void(Standing)> /*changed*/) {
        return nullptr;
    }
};

}  // namespace qv::ws
