#pragma once
// Common aliases for the HTTP layer, so handlers need not spell out Beast's templates.

// Boost 1.74's asio uses std::exchange without including <utility>; include it first.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;

using Request = bhttp::request<bhttp::string_body>;
using Response = bhttp::response<bhttp::string_body>;

// A response with the request's version and keep-alive, a content type and a body.
Response make_response(const Request& request, bhttp::status status, std::string_view content_type,
                       std::string body);
// A JSON error body {"error": message}.
Response make_error(const Request& request, bhttp::status status, std::string_view message);

// Who is on the other end of a connection. `slot` is the connection's place under the
// per-address cap: whoever keeps the connection open keeps the slot (a WebSocket session that
// takes the stream over should hold it until it closes).
struct Peer {
    std::string address;
    std::shared_ptr<void> slot;
};

// Delivers the answer of one request; callable from any thread, once.
using Reply = std::function<void(Response)>;

// Serves the requests of one listener. Implementations are shared by all connections of that
// listener and called concurrently from I/O threads when more than one runs: they must be
// thread-safe and must not block for long.
class Handler {
public:
    virtual ~Handler() = default;
    virtual Response handle(Request& request) = 0;
    // Answers through `reply`, possibly later and from another thread, so that slow work (a
    // GraphQL operation) leaves the I/O threads free. The default answers at once with handle().
    virtual void handle_from(Request request, const Peer& /*peer*/, Reply reply) { reply(handle(request)); }
    // Takes over the connection when the request asks for a WebSocket; returns false to have
    // the request answered as plain HTTP. The stream is moved from only when true is returned.
    virtual bool accept_upgrade(beast::tcp_stream& /*stream*/, Request& /*request*/) { return false; }
    // The same, knowing the peer; the default ignores it.
    virtual bool accept_upgrade_from(beast::tcp_stream& stream, Request& request, const Peer& /*peer*/) {
        return accept_upgrade(stream, request);
    }
    // The server is stopping: close the long-lived connections this handler took over.
    virtual void stop() {}
    // Long-lived connections taken over and still open (thread-safe).
    virtual std::size_t open_connections() { return 0; }
};

}  // namespace qv::http
