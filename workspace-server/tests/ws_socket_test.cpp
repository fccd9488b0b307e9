// graphql-transport-ws over a real socket: the server on a free loopback port, a Beast client.
#include <gtest/gtest.h>

#include <boost/beast/websocket.hpp>
#include <thread>

#include "app/server.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// "instant" answers at once; "flood" pushes far more than the connection may queue.
struct Backend : qv::ws::SubscriptionBackend {
    qv::Result<qv::ws::Identity> authenticate(const nlohmann::json& payload) override {
        if (payload.is_object() && payload.value("authorization", "") == "Bearer good") {
            return qv::ws::Identity{"u1", "t1"};
        }
        return qv::Error{"bad token"};
    }
    std::unique_ptr<qv::ws::SubscriptionHandle> start(const qv::ws::Identity& who, const nlohmann::json& payload,
                                                      std::shared_ptr<qv::ws::SubscriptionSink> sink) override {
        if (payload["query"] == "flood") {
            std::string big(1024, 'x');
            for (int i = 0; i < 1000 && sink->next(R"({"data":")" + big + R"("})"); ++i) {
            }
            return nullptr;
        }
        sink->next(R"({"data":{"me":")" + *who.user_id + R"("}})");
        sink->complete();
        return nullptr;
    }
};

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.web_port = 0;
        settings_.api_port = 0;
        settings_.storage_port = 0;
        settings_.public_web_url = "http://localhost:8080";
        qv::ws::SocketLimits limits;
        limits.init_timeout = std::chrono::milliseconds(200);
        limits.max_queued_bytes = 64 * 1024;
        server_ = std::make_unique<qv::app::Server>(settings_, qv::app::ApiBackends{nullptr, std::make_shared<Backend>(), {}}, limits);
        auto ports = server_->start();
        ASSERT_TRUE(ports) << ports.error();
        port_ = ports->api;
        thread_ = std::thread([this] { server_->run(); });
    }
    void TearDown() override {
        server_->request_stop();
        thread_.join();
    }

    // Connects; returns the handshake error, if any.
    beast::error_code connect(websocket::stream<tcp::socket>& ws, const char* subprotocol,
                              const char* origin = "http://localhost:8080") {
        ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        ws.set_option(websocket::stream_base::decorator([=](websocket::request_type& req) {
            if (subprotocol != nullptr) req.set(beast::http::field::sec_websocket_protocol, subprotocol);
            if (origin != nullptr) req.set(beast::http::field::origin, origin);
        }));
        beast::error_code ec;
        ws.handshake("localhost", "/", ec);
        return ec;
    }
    static std::string read(websocket::stream<tcp::socket>& ws, beast::error_code& ec) {
        beast::flat_buffer buffer;
        ws.read(buffer, ec);
        return beast::buffers_to_string(buffer.data());
    }
    static void send(websocket::stream<tcp::socket>& ws, const std::string& text) { ws.write(asio::buffer(text)); }
    // Reads until the server closes; returns its close code.
    static int close_code(websocket::stream<tcp::socket>& ws) {
        beast::error_code ec;
        while (!ec) {
            read(ws, ec);
        }
        return ec == websocket::error::closed ? ws.reason().code : -1;
    }

    qv::Settings settings_;
    std::unique_ptr<qv::app::Server> server_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    asio::io_context ioc_;
};

}  // namespace

TEST_F(SocketTest, InitSubscribeAndPing) {
    websocket::stream<tcp::socket> ws(ioc_);
    ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
    beast::error_code ec;
    send(ws, R"({"type":"connection_init","payload":{"authorization":"Bearer good","user":"%7B%7D"}})");
    EXPECT_EQ(read(ws, ec), R"({"type":"connection_ack"})");
    send(ws, R"({"type":"subscribe","id":"1","payload":{"query":"{ me }"}})");
    EXPECT_EQ(read(ws, ec), R"({"type":"next","id":"1","payload":{"data":{"me":"u1"}}})");
    EXPECT_EQ(read(ws, ec), R"({"type":"complete","id":"1"})");
    send(ws, R"({"type":"ping"})");
    EXPECT_EQ(read(ws, ec), R"({"type":"pong"})");
    EXPECT_FALSE(ec);
}

TEST_F(SocketTest, ServerSideCloseCodes) {
    {
        websocket::stream<tcp::socket> ws(ioc_);
        ASSERT_FALSE(connect(ws, nullptr));
        EXPECT_EQ(close_code(ws), 4406) << "no subprotocol";
    }
    {
        websocket::stream<tcp::socket> ws(ioc_);
        ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
        EXPECT_EQ(close_code(ws), 4408) << "no connection_init in time";
    }
    {
        websocket::stream<tcp::socket> ws(ioc_);
        ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
        send(ws, R"({"type":"connection_init","payload":{"authorization":"Bearer stolen"}})");
        EXPECT_EQ(close_code(ws), 4403);
    }
    {
        websocket::stream<tcp::socket> ws(ioc_);
        ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
        ws.binary(true);
        std::string garbage = "\x00\xff\x13";
        ws.write(asio::buffer(garbage));
        EXPECT_EQ(close_code(ws), 4400);
    }
}

TEST_F(SocketTest, ForeignOriginIsRefusedAtTheHandshake) {
    websocket::stream<tcp::socket> ws(ioc_);
    EXPECT_TRUE(connect(ws, "graphql-transport-ws", "http://evil.example"));
}

TEST_F(SocketTest, SubscriberThatCannotKeepUpIsClosedNotSilentlyDropped) {
    websocket::stream<tcp::socket> ws(ioc_);
    ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
    send(ws, R"({"type":"connection_init","payload":{"authorization":"Bearer good"}})");
    send(ws, R"({"type":"subscribe","id":"f","payload":{"query":"flood"}})");
    EXPECT_EQ(close_code(ws), 1013);

    // Everyone else is still served.
    websocket::stream<tcp::socket> other(ioc_);
    ASSERT_FALSE(connect(other, "graphql-transport-ws"));
    beast::error_code ec;
    send(other, R"({"type":"connection_init","payload":{"authorization":"Bearer good"}})");
    EXPECT_EQ(read(other, ec), R"({"type":"connection_ack"})");
}

TEST_F(SocketTest, StoppingTheServerClosesSocketsWithGoingAway) {
    websocket::stream<tcp::socket> ws(ioc_);
    ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
    beast::error_code ec;
    send(ws, R"({"type":"connection_init","payload":{"authorization":"Bearer good"}})");
    read(ws, ec);
    server_->request_stop();
    EXPECT_EQ(close_code(ws), 1001);
}
