// What one client may hold or send: connections per remote address (a WebSocket keeps its
// connection's place), operations per socket (guests far fewer), messages per second per
// socket, and the listener's pause instead of a busy loop when descriptors run out.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include "http/listener.h"
#include "support/loopback_server.h"
#include "support/ws_client.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using qv::testing::read_frame;
using qv::testing::send_frame;

namespace {

// "hold" keeps running until the client completes it; anything else answers at once.
struct HoldingBackend : qv::ws::SubscriptionBackend {
    qv::Result<qv::ws::Identity> authenticate(const nlohmann::json& payload) override {
        if (payload.is_object() && payload.value("authorization", "") == "Bearer good") return qv::ws::Identity{"u1", "t1"};
        return qv::ws::Identity{};  // a guest
    }
    std::unique_ptr<qv::ws::SubscriptionHandle> start(const qv::ws::Identity&, const nlohmann::json& payload,
                                                      std::shared_ptr<qv::ws::SubscriptionSink> sink) override {
        if (payload["query"] == "hold") return std::make_unique<qv::ws::SubscriptionHandle>();
        sink->next(R"({"data":{}})");
        sink->complete();
        return nullptr;
    }
};

class CapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto settings = qv::testing::loopback_settings();
        settings.public_web_url = "http://localhost:8080";
        settings.max_connections_per_address = 2;
        qv::ws::SocketLimits limits;
        limits.operations = {3, 1};
        limits.max_messages_per_second = 10;
        auto ports = server_.start(std::make_unique<qv::app::Server>(
            settings, qv::app::ApiBackends{nullptr, std::make_shared<HoldingBackend>(), {}}, limits));
        ASSERT_TRUE(ports) << ports.error();
        api_port_ = ports->api;
        web_port_ = ports->web;
    }

    std::unique_ptr<qv::testing::WsStream> socket(const char* init) {
        auto ws = qv::testing::ws_open(ioc_, api_port_, {"/", qv::testing::kGraphqlSubprotocol, nullptr});
        send_frame(*ws, init);
        EXPECT_EQ(read_frame(*ws), R"({"type":"connection_ack"})");
        return ws;
    }
    // A plain HTTP request on a new connection; the status, or 0 when the server closed it.
    unsigned healthz(std::uint16_t port) {
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        bhttp::request<bhttp::empty_body> req{bhttp::verb::get, "/healthz", 11};
        req.set(bhttp::field::host, "localhost");
        beast::error_code ec;
        bhttp::write(stream, req, ec);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res, ec);
        return ec ? 0U : res.result_int();
    }
    // Retries while the server has not yet seen a closed connection go.
    unsigned healthz_eventually(std::uint16_t port) {
        for (int i = 0; i < 500; ++i) {
            if (unsigned status = healthz(port); status != 0) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    qv::testing::RunningServer server_;
    std::uint16_t api_port_ = 0;
    std::uint16_t web_port_ = 0;
    asio::io_context ioc_;
};

constexpr const char* kSignedIn = R"({"type":"connection_init","payload":{"authorization":"Bearer good"}})";
constexpr const char* kGuest = R"({"type":"connection_init"})";

std::string subscribe(const std::string& id, const char* query = "hold") {
    return R"({"type":"subscribe","id":")" + id + R"(","payload":{"query":")" + query + R"("}})";
}

TEST_F(CapsTest, ConnectionsPerAddressAreCappedAndSocketsKeepTheirPlace) {
    auto first = socket(kSignedIn);
    auto second = socket(kSignedIn);
    // Both upgraded connections still count: a third connection from this address is closed.
    EXPECT_EQ(healthz(api_port_), 0U);
    // Each listener counts its own connections.
    EXPECT_NE(healthz(web_port_), 0U);
    // A closed socket gives its place back.
    first->close(websocket::close_code::normal);
    beast::error_code ec;
    read_frame(*first, ec);
    EXPECT_EQ(healthz_eventually(api_port_), 200U);
}

TEST_F(CapsTest, OperationsPerSocketAreCappedAndGuestsGetFewer) {
    auto ws = socket(kSignedIn);
    for (const char* id : {"1", "2", "3"}) send_frame(*ws, subscribe(id));
    send_frame(*ws, subscribe("4"));
    EXPECT_EQ(read_frame(*ws), R"({"type":"error","id":"4","payload":[{"message":"Too many operations on this connection"}]})");
    // The connection stays, and completing one makes room.
    send_frame(*ws, R"({"type":"complete","id":"1"})");
    send_frame(*ws, subscribe("5", "now"));
    EXPECT_EQ(read_frame(*ws), R"({"type":"next","id":"5","payload":{"data":{}}})");

    auto guest = socket(kGuest);
    send_frame(*guest, subscribe("a"));
    send_frame(*guest, subscribe("b"));
    EXPECT_EQ(read_frame(*guest), R"({"type":"error","id":"b","payload":[{"message":"Too many operations on this connection"}]})");
}

TEST_F(CapsTest, TooManyMessagesPerSecondCloseTheSocketWithTryAgainLater) {
    auto ws = socket(kSignedIn);  // connection_init was the first message
    for (int i = 0; i < 60; ++i) {
        beast::error_code ec;
        ws->write(asio::buffer(std::string(R"({"type":"ping"})")), ec);
        if (ec) break;
    }
    auto ending = qv::testing::read_to_close(*ws);
    EXPECT_EQ(ending.close_code, 1013);
    EXPECT_LE(ending.frames.size(), 9U) << "pongs answered past the cap";
}

// Out of descriptors, the pending connection stays queued: accepting again at once fails again
// at once. The listener must wait before it retries.
struct Nothing : qv::http::Handler {
    qv::http::Response handle(qv::http::Request& request) override {
        return qv::http::make_response(request, bhttp::status::ok, "text/plain", "ok");
    }
};

TEST(ListenerBackOff, RunningOutOfDescriptorsPausesAcceptingInsteadOfSpinning) {
    asio::io_context ioc;
    qv::http::Limits limits;
    limits.accept_retry_delay = std::chrono::seconds(60);
    auto listener = qv::http::Listener::open(ioc, "127.0.0.1", 0, std::make_shared<Nothing>(), limits);
    ASSERT_TRUE(listener) << listener.error();
    (*listener)->start();
    std::thread runner([&ioc] { ioc.run(); });

    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    std::vector<int> filler;
    int probe = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(probe, 0);
    rlimit low = original;
    low.rlim_cur = static_cast<rlim_t>(probe) + 8;
    ::close(probe);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) filler.push_back(fd);
    ASSERT_FALSE(filler.empty());
    // One descriptor for the client; the server then has none for the connection it accepts.
    ::close(filler.back());
    filler.pop_back();
    tcp::socket client(ioc);
    beast::error_code ec;
    client.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), (*listener)->port()), ec);
    ASSERT_FALSE(ec) << ec.message();

    for (int i = 0; i < 5000 && (*listener)->accept_failures() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ((*listener)->accept_failures(), 1U) << "the listener retried at once";

    for (int fd : filler) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &original);
    (*listener)->stop();
    client.close(ec);
    ioc.stop();
    runner.join();
}

}  // namespace
