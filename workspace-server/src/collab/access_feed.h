#pragma once
// How the collaboration service hears that a sign-in lost access: a WebSocket it keeps open to
// "/api/internal/collab/access" (same shared secret as the other internal calls, no Origin).
// This server first sends {"type":"ready"}, then {"type":"access","user": id} after every
// announcement of accounts/session_events.h (a session ended, a team or space left). The
// service asks `authorize` again, with "recheck": true, for each of its connections of that
// user and closes those no longer granted; on "ready" it re-checks all of them, since nothing
// is heard while the feed is down. The feed only sends; what the service sends is ignored.
// A connection that cannot keep up is closed rather than left behind (1013); the service
// reconnects and re-checks everything.
//
// Ownership: made by the internal API; keeps its bus subscription until destroyed and weak
// references to its connections.
// Threading: thread-safe; the bus calls in from its dispatch thread, each connection works on
// its own strand.

#include <cstddef>
#include <memory>

#include "http/http_types.h"
#include "live/bus.h"

namespace qv::collab {

class AccessFeed {
public:
    explicit AccessFeed(std::shared_ptr<live::Bus> bus);
    ~AccessFeed();
    AccessFeed(const AccessFeed&) = delete;
    AccessFeed& operator=(const AccessFeed&) = delete;

    // Takes over the upgraded connection (the caller has checked the secret).
    void accept(http::beast::tcp_stream stream, http::Request request);
    // Closes every connection with "going away" (server shutdown).
    void stop();
    [[nodiscard]] std::size_t open_connections() const;

    class Connection;
    struct Registry;

private:
    std::shared_ptr<live::Bus> bus_;
    std::shared_ptr<Registry> registry_;
    live::Bus::Token token_;
};

}  // namespace qv::collab
