// Runs the real server on free loopback ports and talks to it over TCP.
#include "app/server.h"
#include "http/listener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

struct Reply {
    unsigned status = 0;
    std::string body;
    std::string allow_origin;
    std::string cache_control;
    std::string policy;
};

Reply fetch(std::uint16_t port, bhttp::verb method, const std::string& target, const std::string& origin = {},
            const std::string& raw = {}) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    if (raw.empty()) {
        bhttp::request<bhttp::string_body> req{method, target, 11};
        req.set(bhttp::field::host, "localhost");
        if (!origin.empty()) {
            req.set(bhttp::field::origin, origin);
        }
        bhttp::write(stream, req);
    } else {
        asio::write(stream.socket(), asio::buffer(raw));
    }
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> res;
    bhttp::read(stream, buffer, res);
    return {res.result_int(), res.body(), std::string(res[bhttp::field::access_control_allow_origin]),
            std::string(res[bhttp::field::cache_control]), std::string(res["Content-Security-Policy"])};
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv-server-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "web" / "assets");
        std::ofstream(dir_ / "web" / "index.html") << "<!doctype html><div id=\"root\"></div>";
        std::ofstream(dir_ / "web" / "assets" / "app-12345678.js") << "export{}";
        settings_.web_port = 0;
        settings_.api_port = 0;
        settings_.storage_port = 0;
        settings_.web_root = dir_ / "web";
        settings_.data_dir = dir_ / "data";
        settings_.public_web_url = "http://localhost:8080";
        settings_.max_request_body_bytes = 1024;
        server_ = std::make_unique<qv::app::Server>(settings_);
        auto ports = server_->start();
        ASSERT_TRUE(ports) << ports.error();
        ports_ = *ports;
        thread_ = std::thread([this] { server_->run(); });
    }
    void TearDown() override {
        server_->request_stop();
        if (thread_.joinable()) {
            thread_.join();
        }
        server_.reset();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    qv::Settings settings_;
    std::unique_ptr<qv::app::Server> server_;
    qv::app::BoundPorts ports_;
    std::thread thread_;
};

}  // namespace

TEST_F(ServerTest, ServesClientWithSinglePageFallback) {
    auto entry = fetch(ports_.web, bhttp::verb::get, "/overview");
    EXPECT_EQ(entry.status, 200u);
    EXPECT_NE(entry.body.find("id=\"root\""), std::string::npos);
    EXPECT_EQ(entry.cache_control, "no-cache");
    EXPECT_EQ(entry.policy, "frame-ancestors 'self'") << "no other site may frame the client";

    auto asset = fetch(ports_.web, bhttp::verb::get, "/assets/app-12345678.js");
    EXPECT_EQ(asset.status, 200u);
    EXPECT_EQ(asset.body, "export{}");
    EXPECT_NE(asset.cache_control.find("immutable"), std::string::npos);

    EXPECT_EQ(fetch(ports_.web, bhttp::verb::get, "/assets/gone-00000000.js").status, 404u);
    EXPECT_EQ(fetch(ports_.web, bhttp::verb::get, "/../../etc/passwd").status, 400u);
    EXPECT_EQ(fetch(ports_.web, bhttp::verb::post, "/").status, 405u);
}

TEST_F(ServerTest, EachListenerAnswersHealthAndApiAllowsOnlyTheWebOrigin) {
    for (auto port : {ports_.web, ports_.api, ports_.storage}) {
        EXPECT_EQ(fetch(port, bhttp::verb::get, "/healthz").status, 200u);
    }
    EXPECT_EQ(fetch(ports_.api, bhttp::verb::get, "/healthz", "http://localhost:8080").allow_origin, "http://localhost:8080");
    EXPECT_EQ(fetch(ports_.api, bhttp::verb::get, "/healthz", "http://evil.example").allow_origin, "");
    EXPECT_EQ(fetch(ports_.api, bhttp::verb::get, "/api/nothing-here").status, 404u);
}

TEST_F(ServerTest, BadRequestsGetClearStatusesAndServerKeepsServing) {
    EXPECT_EQ(fetch(ports_.api, bhttp::verb::get, "", "", "GARBAGE\x01\x02 / HTTP/9\r\n\r\n").status, 400u);
    std::string big(4096, 'x');
    std::string oversized = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 4096\r\n\r\n" + big;
    EXPECT_EQ(fetch(ports_.api, bhttp::verb::get, "", "", oversized).status, 413u);
    std::string huge_header = "GET / HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(20000, 'y') + "\r\n\r\n";
    auto too_long = fetch(ports_.api, bhttp::verb::get, "", "", huge_header);
    EXPECT_EQ(too_long.status, 431u);
    EXPECT_NE(too_long.body.find("header fields too large"), std::string::npos) << too_long.body;
    EXPECT_EQ(fetch(ports_.api, bhttp::verb::get, "/healthz").status, 200u);
}

TEST(ServerLifecycle, StopEndsRunEvenWithAnIdleKeepAliveConnection) {
    qv::Settings settings;
    settings.web_port = 0;
    settings.api_port = 0;
    settings.storage_port = 0;
    settings.web_root = fs::temp_directory_path();
    qv::app::Server server(settings);
    auto ports = server.start();
    ASSERT_TRUE(ports) << ports.error();
    std::thread runner([&] { server.run(); });

    // A client that keeps its connection open after one request must not hold shutdown up.
    asio::io_context ioc;
    beast::tcp_stream idle(ioc);
    idle.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), ports->api));
    bhttp::request<bhttp::string_body> req{bhttp::verb::get, "/healthz", 11};
    req.set(bhttp::field::host, "localhost");
    bhttp::write(idle, req);
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> res;
    bhttp::read(idle, buffer, res);
    ASSERT_TRUE(res.keep_alive());

    auto started = std::chrono::steady_clock::now();
    server.request_stop();
    runner.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

TEST(ServerLifecycle, SecondServerOnABusyPortFailsCleanly) {
    qv::Settings settings;
    settings.web_port = 0;
    settings.api_port = 0;
    settings.storage_port = 0;
    qv::app::Server first(settings);
    auto ports = first.start();
    ASSERT_TRUE(ports);
    settings.api_port = ports->api;
    qv::app::Server second(settings);
    auto result = second.start();
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("cannot listen"), std::string::npos);
}

namespace {

// Throws on /throw (a standard exception) and /throw-int (anything else), answers otherwise.
class ThrowingHandler final : public qv::http::Handler {
public:
    qv::http::Response handle(qv::http::Request& request) override {
        if (request.target() == "/throw") throw std::runtime_error("handler fault");
        if (request.target() == "/throw-int") throw 42;
        return qv::http::make_response(request, bhttp::status::ok, "text/plain", "alive");
    }
};

}  // namespace

TEST(HttpListener, AHandlerThatThrowsCostsOneRequestNotTheListener) {
    asio::io_context ioc;
    auto listener = qv::http::Listener::open(ioc, "127.0.0.1", 0, std::make_shared<ThrowingHandler>(), {});
    ASSERT_TRUE(listener) << listener.error();
    (*listener)->start();
    std::thread runner([&] { ioc.run(); });
    const auto port = (*listener)->port();
    for (const char* target : {"/throw", "/throw-int", "/throw"}) {
        auto answer = fetch(port, bhttp::verb::get, target);
        EXPECT_EQ(answer.status, 500u) << target;
        EXPECT_EQ(answer.body.find("handler fault"), std::string::npos) << "internals stay in the log";
        auto after = fetch(port, bhttp::verb::get, "/ok");
        EXPECT_EQ(after.status, 200u) << "after " << target;
        EXPECT_EQ(after.body, "alive");
    }
    (*listener)->stop();
    runner.join();
}
