// GraphQL over both transports, end to end through the real server: POST on the API root and
// subscriptions on the socket fed by the live-update bus, with per-viewer filtering.
#include <gtest/gtest.h>

#include <thread>

#include "app/graphql_service.h"
#include "graphql/schema.h"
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

// The fields me, mine and subNote get resolvers in make_engine. The id and text of a note have
// none there and are answered from the published record.
constexpr const char* kSdl = R"(
type Note { id: ID! text: String team: String mine: Boolean }
type Query { me: String notes: [Note!]! }
type Subscription { subNote(team: String!): Note }
)";

// Sessions: cookie "sid=<user>:<team>" or socket payload {"authorization":"Bearer <user>:<team>"}.
struct FakeSessions : qv::app::Authenticator {
    // Splits at the first colon: "u1:t1" gives user u1 and team t1, and a further colon would stay
    // in the team. Without a colon there is no viewer. Both parts are copied into strings, so the
    // token need not outlive the call.
    static std::optional<qv::graphql::Viewer> parse(std::string_view token) {
        auto colon = token.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        return qv::graphql::Viewer{std::string(token.substr(0, colon)), std::string(token.substr(colon + 1))};
    }
    // An absent header reads as empty text and gives no viewer. Everything after "sid=" is taken
    // as the token, so a test must send this cookie alone.
    std::optional<qv::graphql::Viewer> from_request(const qv::http::Request& request) override {
        auto cookie = request[bhttp::field::cookie];
        std::string_view text(cookie.data(), cookie.size());
        return text.starts_with("sid=") ? parse(text.substr(4)) : std::nullopt;
    }
    // Has three outcomes: no payload connects without a viewer, a good token gives a viewer, and
    // anything else is an error, so a bad token is not quietly treated as anonymous.
    qv::Result<std::optional<qv::graphql::Viewer>> from_socket_payload(const nlohmann::json& payload) override {
        if (payload.is_null()) return std::optional<qv::graphql::Viewer>{};
        // A missing key becomes an empty string, which fails the prefix test below and ends as
        // "bad token".
        std::string auth = payload.value("authorization", "");
        auto viewer = auth.starts_with("Bearer ") ? parse(std::string_view(auth).substr(7)) : std::nullopt;
        if (!viewer) return qv::Error{"bad token"};
        return viewer;
    }
};

// Each registration is checked, so a refused resolver shows up as a test failure. These are
// EXPECTs because an ASSERT cannot be used in a function that returns a value.
std::shared_ptr<const qv::graphql::Engine> make_engine() {
    auto schema = qv::graphql::Schema::from_sdl(kSdl);
    EXPECT_TRUE(schema) << schema.error();
    qv::graphql::Resolvers resolvers(schema.value());
    EXPECT_TRUE(resolvers.query("me", [](const qv::graphql::ResolveParams& p) -> qv::graphql::FieldValue {
        return p.viewer() ? qv::graphql::FieldValue::own(p.viewer()->user_id) : qv::graphql::FieldValue::null();
    }));
    // Only the viewer's own team's notes, and only for the team asked about.
    EXPECT_TRUE(resolvers.subscription("subNote", [](const qv::graphql::ResolveParams& p) -> qv::graphql::FieldValue {
        // The viewer's team, the record's team and the requested team must all agree. With viewer
        // team t2, record team t1 and argument t1, the record is skipped. The viewer is tested
        // first because the other comparisons read from it.
        if (!p.viewer() || p.parent.value("team", "") != p.viewer()->team_id || p.args["team"] != p.viewer()->team_id) {
            return qv::graphql::FieldValue::skip();
        }
        return qv::graphql::FieldValue::borrow(p.parent);
    }));
    EXPECT_TRUE(resolvers.field("Note", "mine", [](const qv::graphql::ResolveParams& p) -> qv::graphql::FieldValue {
        // Without a viewer the result is false, not null, and user_id is not read. The author is
        // part of the record but not of the Note type, so clients can learn it only through this
        // answer.
        return qv::graphql::FieldValue::own(p.viewer() && p.parent.value("author", "") == p.viewer()->user_id);
    }));
    return std::make_shared<const qv::graphql::Engine>(std::move(resolvers));
}

// Starts a real server for each test and keeps the bus the service was given, so a test can
// publish records and watch subscriptions come and go.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus_ = std::make_shared<qv::live::Bus>();
        auto service = std::make_shared<qv::app::GraphqlService>(
            make_engine(), std::make_shared<FakeSessions>(), bus_, qv::graphql::Services{});
        // The same service object is passed for two backends, so both transports share one engine,
        // one session check and one bus.
        auto ports = server_.start(std::make_unique<qv::app::Server>(
            qv::testing::loopback_settings(), qv::app::ApiBackends{service, service, {}}));
        ASSERT_TRUE(ports) << ports.error();
        port_ = ports->api;
    }

    // Opens a new connection for each request. The calls block, and a network failure throws. A
    // null cookie leaves the header out, which is how the tests send a request without a session.
    std::pair<unsigned, std::string> post(const std::string& body, const char* cookie = nullptr,
                                          const char* type = "application/json") {
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/", 11};
        req.set(bhttp::field::host, "localhost");
        req.set(bhttp::field::content_type, type);
        if (cookie) req.set(bhttp::field::cookie, cookie);
        req.body() = body;
        // Has to follow the body assignment, because it derives Content-Length from the body.
        req.prepare_payload();
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        return {res.result_int(), res.body()};
    }

    // Returns after the acknowledgement has been read, so the next frame a test reads answers its
    // own message. The token is pasted into the JSON without escaping and must not contain quotes
    // or backslashes.
    std::unique_ptr<qv::testing::WsStream> open_socket(const std::string& token) {
        auto ws = qv::testing::ws_open(ioc_, port_, {"/", qv::testing::kGraphqlSubprotocol});
        send_frame(*ws, R"({"type":"connection_init","payload":{"authorization":"Bearer )" + token +
                            R"("}})");
        EXPECT_EQ(read_frame(*ws), R"({"type":"connection_ack"})");
        return ws;
    }
    // The server handles frames on its own time, so tests wait for the bus to show the expected
    // count: at most 500 sleeps of 5 ms, about 2.5 seconds. A failed ASSERT here leaves this
    // helper, not the calling test.
    void wait_for_subscribers(std::size_t n) {
        for (int i = 0; i < 500 && bus_->subscriber_count("subNote") != n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(bus_->subscriber_count("subNote"), n);
    }

    // Used for the client side of the connections; the server is held separately in server_.
    asio::io_context ioc_;
    std::shared_ptr<qv::live::Bus> bus_;
    qv::testing::RunningServer server_;
    std::uint16_t port_ = 0;
};

}  // namespace

TEST_F(TransportTest, HttpPostRunsQueriesForTheCookieSession) {
    struct Case {
        const char* name;
        std::string body;
        const char* cookie;
        const char* type;
        unsigned status;
        // Looked for as a part of the body, so error rows need not spell out the whole response.
        const char* expected;
    };
    const Case cases[] = {
        {"signed in", R"({"query":"{ me }"})", "sid=u1:t1", "application/json", 200, R"({"data":{"me":"u1"}})"},
        {"no session", R"({"query":"{ me }"})", nullptr, "application/json; charset=utf-8", 200, R"({"data":{"me":null}})"},
        {"form post from another site", R"({"query":"{ me }"})", "sid=u1:t1", "text/plain", 415, "application/json"},
        {"malformed json", R"({"query":)", nullptr, "application/json", 400, R"("errors")"},
        {"unknown field", R"({"query":"{ nope }"})", nullptr, "application/json", 400, "Cannot query field"},
        {"subscription over http", R"({"query":"subscription { subNote(team:\"t1\") { id } }"})", nullptr, "application/json", 400, "WebSocket only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [status, body] = post(c.body, c.cookie, c.type);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(body.find(c.expected), std::string::npos) << body;
    }
}

TEST_F(TransportTest, PublishedRecordsReachOnlyViewersAllowedToSeeThem) {
    auto alice = open_socket("alice:t1");
    auto bob = open_socket("bob:t1");
    auto mallory = open_socket("mallory:t2");
    const std::string sub = R"({"type":"subscribe","id":"n","payload":{"query":"subscription($t: String!) { subNote(team: $t) { id text mine } }","variables":{"t":"TEAM"}}})";
    // Puts the wanted team into the variables. The search is case-sensitive, so it passes over the
    // lowercase "team" earlier in the text.
    auto for_team = [&](const char* team) {
        std::string s = sub;
        s.replace(s.find("TEAM"), 4, team);
        return s;
    };
    send_frame(*alice, for_team("t1"));
    send_frame(*bob, for_team("t1"));
    send_frame(*mallory, for_team("t1"));  // asks for another team's notes
    // Publishing before all three are on the bus would lose the record for the late ones.
    wait_for_subscribers(3);

    // The count is of subscribers on the topic, Mallory included; the resolver filters later, for
    // each viewer. All three use the id "n", which is separate for each connection. Alice is the
    // author, so the same record gives her mine true and Bob false.
    EXPECT_EQ(bus_->publish("subNote", {{"id", "1"}, {"text", "hi"}, {"team", "t1"}, {"author", "alice"}}), 3u);
    EXPECT_EQ(
        read_frame(*alice),
        R"({"type":"next","id":"n","payload":{"data":{"subNote":{"id":"1","text":"hi","mine":true}}}})");
    EXPECT_EQ(
        read_frame(*bob),
        R"({"type":"next","id":"n","payload":{"data":{"subNote":{"id":"1","text":"hi","mine":false}}}})");

    // Mallory got nothing: the next frame she sees is the pong to her ping.
    send_frame(*mallory, R"({"type":"ping"})");
    EXPECT_EQ(read_frame(*mallory), R"({"type":"pong"})");

    // A completed subscription leaves the bus.
    send_frame(*bob, R"({"type":"complete","id":"n"})");
    wait_for_subscribers(2);
    // Closing the socket without a complete message must also remove its subscription, which
    // leaves Alice's alone.
    mallory->close(websocket::close_code::normal);
    wait_for_subscribers(1);
}

// A plain query on the socket gives one next frame and then complete. A document that fails
// validation gives a single error frame with a list of errors and no complete, so the frame after
// it is already the pong.
TEST_F(TransportTest, QueriesAndBadDocumentsOnTheSocket) {
    auto ws = open_socket("alice:t1");
    send_frame(*ws, R"({"type":"subscribe","id":"q","payload":{"query":"{ me }"}})");
    EXPECT_EQ(read_frame(*ws), R"({"type":"next","id":"q","payload":{"data":{"me":"alice"}}})");
    EXPECT_EQ(read_frame(*ws), R"({"type":"complete","id":"q"})");
    send_frame(*ws,
               R"({"type":"subscribe","id":"bad","payload":{"query":"subscription { nope }"}})");
    auto error = read_frame(*ws);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the message wording open.
    EXPECT_EQ(error.rfind(R"({"type":"error","id":"bad","payload":[{"message":)", 0), 0u) << error;
    // The connection keeps serving after an operation error.
    send_frame(*ws, R"({"type":"ping"})");
    EXPECT_EQ(read_frame(*ws), R"({"type":"pong"})");
}
