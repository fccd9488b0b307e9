#pragma once
// Test support: a blocking Beast WebSocket client for tests that talk to a server on loopback.
// Reads block until a frame or the close arrives; a test that hangs is a fault CTest reports.
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::testing {

using WsStream = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;

inline constexpr const char* kGraphqlSubprotocol = "graphql-transport-ws";

// What the client's upgrade request carries.
struct Upgrade {
    std::string target = "/";
    const char* subprotocol = nullptr;  // Sec-WebSocket-Protocol; left out when null
    const char* origin = nullptr;       // Origin; left out when null
};

// Connects `ws` to the loopback port and upgrades; the handshake's error, if any.
inline boost::beast::error_code ws_connect(WsStream& ws, std::uint16_t port,
                                           const Upgrade& upgrade) {
    ws.next_layer().connect(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    ws.set_option(boost::beast::websocket::stream_base::decorator(
        [subprotocol = upgrade.subprotocol,
         origin = upgrade.origin](boost::beast::websocket::request_type& req) {
            if (subprotocol != nullptr)
                req.set(boost::beast::http::field::sec_websocket_protocol, subprotocol);
            if (origin != nullptr)
                req.set(boost::beast::http::field::origin, origin);
        }));
    boost::beast::error_code ec;
    ws.handshake("localhost", upgrade.target, ec);
    return ec;
}

// A connected socket for tests that expect the upgrade to succeed; throws when it does not, so
// the test fails at the upgrade rather than at a later read.
inline std::unique_ptr<WsStream> ws_open(boost::asio::io_context& ioc, std::uint16_t port,
                                         const Upgrade& upgrade) {
    auto ws = std::make_unique<WsStream>(ioc);
    if (auto ec = ws_connect(*ws, port, upgrade))
        throw boost::beast::system_error(ec);
    return ws;
}

// Sends one frame in the stream's current mode (text unless the test switched it to binary).
inline void send_frame(WsStream& ws, const std::string& data) {
    ws.write(boost::asio::buffer(data));
}

// The next frame; empty with `ec` set when the connection ended instead.
inline std::string read_frame(WsStream& ws, boost::beast::error_code& ec) {
    boost::beast::flat_buffer buffer;
    ws.read(buffer, ec);
    return boost::beast::buffers_to_string(buffer.data());
}

// The next frame; throws when the connection ended instead.
inline std::string read_frame(WsStream& ws) {
    boost::beast::flat_buffer buffer;
    ws.read(buffer);
    return boost::beast::buffers_to_string(buffer.data());
}

// Everything the server sent until the connection ended.
struct Ending {
    std::vector<std::string> frames;
    int close_code = -1;  // the server's close code; -1 when the connection ended without a close
};

inline Ending read_to_close(WsStream& ws) {
    Ending ending;
    for (;;) {
        boost::beast::error_code ec;
        auto frame = read_frame(ws, ec);
        if (ec) {
            if (ec == boost::beast::websocket::error::closed)
                ending.close_code = ws.reason().code;
            return ending;
        }
        ending.frames.push_back(std::move(frame));
    }
}

}  // namespace qv::testing
