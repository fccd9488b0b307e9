// graphql-transport-ws over a real socket: the server on a free loopback port, a Beast client.
#include <gtest/gtest.h>

#include "support/loopback_server.h"
#include "support/ws_client.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using qv::testing::read_frame;
using qv::testing::send_frame;

namespace {

// "instant" answers at once; "flood" pushes far more than the connection may queue.
struct Backend : qv::ws::SubscriptionBackend {
    // Unlike a mere presence check, this compares the value, so a wrong token reaches the refusal
    // path over the real socket. Requiring an object first matters because value() throws on other
    // JSON types.
    qv::Result<qv::ws::Identity> authenticate(const nlohmann::json& payload) override {
        if (payload.is_object() && payload.value("authorization", "") == "Bearer good") {
            return qv::ws::Identity{"u1", "t1"};
        }
        return qv::Error{"bad token"};
    }
    // Everything happens inside start, so no handle is needed and null is returned in both
    // branches.
    std::unique_ptr<qv::ws::SubscriptionHandle> start(const qv::ws::Identity& who, const nlohmann::json& payload,
                                                      std::shared_ptr<qv::ws::SubscriptionSink> sink) override {
        if (payload["query"] == "flood") {
            std::string big(1024, 'x');
            // Each payload is 1,024 characters plus 11 of JSON around them, so 1,000 of them come
            // to about 1 MB against a queue limit of 64 KiB. The loop ends early once next returns
            // false.
            for (int i = 0; i < 1000 && sink->next(R"({"data":")" + big + R"("})"); ++i) {
            }
            return nullptr;
        }
        // Echoing the user id shows that the identity from authenticate is the one handed to
        // start. The dereference relies on authenticate having filled it in.
        sink->next(R"({"data":{"me":")" + *who.user_id + R"("}})");
        sink->complete();
        return nullptr;
    }
};

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto settings = qv::testing::loopback_settings();
        // Must equal the default origin in connect below, otherwise the handshakes of the other
        // tests would be refused.
        settings.public_web_url = "http://localhost:8080";
        qv::ws::SocketLimits limits;
        // Short, so that the timeout case ends quickly. It also means that each test which needs a
        // working connection has to send its init right after connecting.
        limits.init_timeout = std::chrono::milliseconds(200);
        limits.max_queued_bytes = 64 * 1024;
        auto ports = server_.start(std::make_unique<qv::app::Server>(
            settings, qv::app::ApiBackends{nullptr, std::make_shared<Backend>(), {}}, limits));
        // A fatal failure in SetUp keeps the test body from running, so no test connects to port
        // 0.
        ASSERT_TRUE(ports) << ports.error();
        port_ = ports->api;
    }

    // Connects; returns the handshake error, if any.
    beast::error_code connect(websocket::stream<tcp::socket>& ws, const char* subprotocol,
                              const char* origin = "http://localhost:8080") {
        return qv::testing::ws_connect(ws, port_, {"/", subprotocol, origin});
    }
    // Reads until the server closes; returns its close code.
    static int close_code(websocket::stream<tcp::socket>& ws) {
        return qv::testing::read_to_close(ws).close_code;
    }

    qv::testing::RunningServer server_;
    std::uint16_t port_ = 0;
    // Declared after the server and used only for the client's sockets; the tests use blocking
    // calls and never run it.
    asio::io_context ioc_;
};

}  // namespace

// Frames are read strictly in order, so an additional or missing frame makes the next comparison
// fail.
TEST_F(SocketTest, InitSubscribeAndPing) {
    websocket::stream<tcp::socket> ws(ioc_);
    ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
    beast::error_code ec;
    send_frame(
        ws,
        R"({"type":"connection_init","payload":{"authorization":"Bearer good","user":"%7B%7D"}})");
    EXPECT_EQ(read_frame(ws, ec), R"({"type":"connection_ack"})");
    send_frame(ws, R"({"type":"subscribe","id":"1","payload":{"query":"{ me }"}})");
    EXPECT_EQ(read_frame(ws, ec), R"({"type":"next","id":"1","payload":{"data":{"me":"u1"}}})");
    EXPECT_EQ(read_frame(ws, ec), R"({"type":"complete","id":"1"})");
    send_frame(ws, R"({"type":"ping"})");
    EXPECT_EQ(read_frame(ws, ec), R"({"type":"pong"})");
    EXPECT_FALSE(ec);
}

// Each block opens its own connection, because a connection is finished after its close code.
TEST_F(SocketTest, ServerSideCloseCodes) {
    {
        websocket::stream<tcp::socket> ws(ioc_);
        // The handshake itself succeeds without a subprotocol and the refusal follows as a close
        // code, so the client can learn the reason.
        ASSERT_FALSE(connect(ws, nullptr));
        EXPECT_EQ(close_code(ws), 4406) << "no subprotocol";
    }
    {
        websocket::stream<tcp::socket> ws(ioc_);
        ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
        // The client sends nothing, so the 200 ms limit from SetUp runs out.
        EXPECT_EQ(close_code(ws), 4408) << "no connection_init in time";
    }
    {
        websocket::stream<tcp::socket> ws(ioc_);
        ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
        send_frame(ws, R"({"type":"connection_init","payload":{"authorization":"Bearer stolen"}})");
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

// Here the upgrade itself fails, so the client gets a handshake error and no close code.
TEST_F(SocketTest, ForeignOriginIsRefusedAtTheHandshake) {
    websocket::stream<tcp::socket> ws(ioc_);
    EXPECT_TRUE(connect(ws, "graphql-transport-ws", "http://evil.example"));
}

// The client does not read while the flood is produced, so the queue limit decides the outcome.
// The close must be visible to the client, which can then reconnect instead of missing events
// unknowingly.
TEST_F(SocketTest, SubscriberThatCannotKeepUpIsClosedNotSilentlyDropped) {
    websocket::stream<tcp::socket> ws(ioc_);
    ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
    send_frame(ws, R"({"type":"connection_init","payload":{"authorization":"Bearer good"}})");
    send_frame(ws, R"({"type":"subscribe","id":"f","payload":{"query":"flood"}})");
    // 1013 is the standard "try again later" code, as opposed to the 44xx codes for protocol
    // errors.
    EXPECT_EQ(close_code(ws), 1013);

    // Everyone else is still served.
    websocket::stream<tcp::socket> other(ioc_);
    ASSERT_FALSE(connect(other, "graphql-transport-ws"));
    beast::error_code ec;
    send_frame(other, R"({"type":"connection_init","payload":{"authorization":"Bearer good"}})");
    EXPECT_EQ(read_frame(other, ec), R"({"type":"connection_ack"})");
}

TEST_F(SocketTest, StoppingTheServerClosesSocketsWithGoingAway) {
    websocket::stream<tcp::socket> ws(ioc_);
    ASSERT_FALSE(connect(ws, "graphql-transport-ws"));
    beast::error_code ec;
    send_frame(ws, R"({"type":"connection_init","payload":{"authorization":"Bearer good"}})");
    // Waiting for the acknowledgement makes sure that the connection is fully set up before the
    // server is told to stop.
    read_frame(ws, ec);
    server_.request_stop();
    // 1001 is the standard "going away" code; receiving it shows that the server says goodbye
    // instead of just dropping the connection.
    EXPECT_EQ(close_code(ws), 1001);
}
