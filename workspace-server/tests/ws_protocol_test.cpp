// The graphql-transport-ws state machine, driven without a socket.
#include "ws/protocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using qv::ws::CloseCode;

namespace {

// Feeds text frames into the protocol object and checks what it sends, whether it closes and which
// subscriptions stay alive. A subscribe frame goes from on_text to the backend's start, whose sink
// calls the protocol's deliver methods, and these end in the output recorded here. A handle counts
// itself in the backend's `live` for as long as it exists, so a falling count shows that a
// subscription was cancelled. The init frame has to come before any subscribe, which is why
// sent[0] is the acknowledgement wherever later frames are checked by index.
struct FakeOutput : qv::ws::Output {
    std::vector<std::string> sent;
    std::optional<CloseCode> closed;
    std::string reason;
    void send(std::string text) override { sent.push_back(std::move(text)); }
    void close(CloseCode code, std::string_view why) override {
        closed = code;
        reason = std::string(why);
    }
};

struct Handle : qv::ws::SubscriptionHandle {
    explicit Handle(int& live) : live_(live) { ++live_; }
    ~Handle() override { --live_; }
    // A reference to the backend's counter, so the backend must outlive its handles.
    int& live_;
};

// Accepts a connection whose payload has "authorization"; a query named "instant" answers at
// once and completes, anything else keeps running and is reachable through `sinks`.
struct FakeBackend : qv::ws::SubscriptionBackend {
    int live = 0;
    int standing_asked = 0;
    qv::ws::Standing session = qv::ws::Standing::live;
    std::vector<std::shared_ptr<qv::ws::SubscriptionSink>> sinks;
    // Answers with whatever the test has put in `session` and counts the calls, so a test can end
    // a session midway or prove that nobody asked.
    qv::ws::Standing standing(const qv::ws::Identity&) override {
        ++standing_asked;
        return session;
    }
    // Only the presence of the key counts, not its value. An init without a payload is refused
    // here, which the close code table relies on.
    qv::Result<qv::ws::Identity> authenticate(const nlohmann::json& payload) override {
        if (payload.is_object() && payload.contains("authorization")) {
            return qv::ws::Identity{"u1", "t1"};
        }
        return qv::Error{"no token"};
    }
    std::unique_ptr<qv::ws::SubscriptionHandle> start(const qv::ws::Identity&, const nlohmann::json& payload,
                                                      std::shared_ptr<qv::ws::SubscriptionSink> sink) override {
        // Indexing a const JSON object with a missing key is undefined, so the protocol has to
        // reject a subscribe without a query before it gets here.
        if (payload["query"] == "instant") {
            sink->next(R"({"data":{"x":1}})");
            sink->complete();
            // Both sink calls have already run inside start, so the protocol sees the completion
            // before it has a handle, and then gets none.
            return nullptr;
        }
        // Keeping the sink lets a test push events later, even after the protocol has dropped the
        // subscription.
        sinks.push_back(sink);
        return std::make_unique<Handle>(live);
    }
};

// A sink that calls straight back into the protocol, as the socket does from its strand.
struct DirectSink : qv::ws::SubscriptionSink {
    DirectSink(qv::ws::Protocol*& protocol, std::string id) : protocol_(protocol), id_(std::move(id)) {}
    // Returning true means the producer may go on; this sink never reports a full queue.
    bool next(std::string payload) override {
        protocol_->deliver_next(id_, payload);
        return true;
    }
    void error(std::string errors) override { protocol_->deliver_error(id_, errors); }
    void complete() override { protocol_->deliver_complete(id_); }
    // Refers to the owner's pointer variable, which must be set before the first delivery and must
    // outlive the sink.
    qv::ws::Protocol*& protocol_;
    std::string id_;
};

// Member order matters: the protocol takes references to backend and output, so they are declared
// first and destroyed last. That also keeps `live` valid while the protocol releases its handles.
struct Fixture {
    FakeBackend backend;
    FakeOutput output;
    qv::ws::Protocol* self = nullptr;
    qv::ws::Protocol protocol{backend, output, [this](const std::string& id) { return std::make_shared<DirectSink>(self, id); }};
    // The protocol's address is stored once it is built. The sink factory reads `self` only on a
    // subscribe, so the null it starts with is never used.
    Fixture() { self = &protocol; }
    void init() { protocol.on_text(R"({"type":"connection_init","payload":{"authorization":"Bearer t","user":"x"}})"); }
};

}  // namespace

// Each row plays its frames into a new connection and compares the close code; nullopt means that
// the connection must stay open.
TEST(WsProtocol, CloseCodesForProtocolViolations) {
    struct Case {
        const char* name;
        std::vector<std::string> frames;
        bool init_first;
        std::optional<CloseCode> expected;
    };
    // The duplicate id rows use "q", which keeps running, so the first subscription still holds id
    // 1 when the second arrives. With a complete frame in between, the same id is free again.
    const std::vector<Case> cases = {
        {"not json", {"{nope"}, false, CloseCode::bad_request},
        {"no type", {R"({"id":"1"})"}, false, CloseCode::bad_request},
        {"unknown type", {R"({"type":"start"})"}, false, CloseCode::bad_request},
        {"payload not an object", {R"({"type":"connection_init","payload":3})"}, false, CloseCode::bad_request},
        {"subscribe before init", {R"({"type":"subscribe","id":"1","payload":{"query":"q"}})"}, false, CloseCode::unauthorized},
        {"refused credentials", {R"({"type":"connection_init"})"}, false, CloseCode::forbidden},
        {"second init", {R"({"type":"connection_init","payload":{"authorization":"x"}})"}, true, CloseCode::too_many_init},
        {"subscribe without id", {R"({"type":"subscribe","payload":{"query":"q"}})"}, true, CloseCode::bad_request},
        {"subscribe without query", {R"({"type":"subscribe","id":"1","payload":{}})"}, true, CloseCode::bad_request},
        {"duplicate id", {R"({"type":"subscribe","id":"1","payload":{"query":"q"}})", R"({"type":"subscribe","id":"1","payload":{"query":"q"}})"}, true, CloseCode::duplicate_subscriber},
        {"id reused after complete", {R"({"type":"subscribe","id":"1","payload":{"query":"q"}})", R"({"type":"complete","id":"1"})", R"({"type":"subscribe","id":"1","payload":{"query":"q"}})"}, true, std::nullopt},
        {"ping", {R"({"type":"ping"})"}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.init_first) {
            f.init();
        }
        for (const auto& frame : c.frames) {
            f.protocol.on_text(frame);
        }
        EXPECT_EQ(f.output.closed, c.expected);
        if (c.expected) {
            // In the duplicate row one subscription is already running, so here the count has to
            // drop from 1 to 0.
            EXPECT_EQ(f.backend.live, 0) << "every subscription ends when the connection is closed";
        }
    }
}

// The timer may fire after a successful init, so the protocol itself must ignore a late timeout.
TEST(WsProtocol, InitTimeoutOnlyBeforeInit) {
    Fixture waiting;
    waiting.protocol.on_init_timeout();
    EXPECT_EQ(waiting.output.closed, CloseCode::init_timeout);

    Fixture ready;
    ready.init();
    ready.protocol.on_init_timeout();
    EXPECT_FALSE(ready.output.closed);
    EXPECT_EQ(ready.output.sent, std::vector<std::string>{R"({"type":"connection_ack"})"});
}

TEST(WsProtocol, QueryAnswersAndCompletesWithinStart) {
    Fixture f;
    f.init();
    f.protocol.on_text(R"({"type":"subscribe","id":"q1","payload":{"query":"instant"}})");
    ASSERT_EQ(f.output.sent.size(), 3u);
    EXPECT_EQ(f.output.sent[1], R"({"type":"next","id":"q1","payload":{"data":{"x":1}}})");
    EXPECT_EQ(f.output.sent[2], R"({"type":"complete","id":"q1"})");
    // The id must not be recorded as active after start returns, because its completion came
    // first.
    EXPECT_EQ(f.protocol.active_subscriptions(), 0u);
}

// Ends a subscription from the client's side, then uses the sink that the backend still holds to
// imitate events already on their way.
TEST(WsProtocol, ClientCompleteStopsDeliveryAndCancels) {
    Fixture f;
    f.init();
    f.protocol.on_text(R"({"type":"subscribe","id":"s1","payload":{"query":"subscription { x }"}})");
    ASSERT_EQ(f.backend.live, 1);
    f.backend.sinks[0]->next(R"({"data":1})");
    f.protocol.on_text(R"({"type":"complete","id":"s1"})");
    EXPECT_EQ(f.backend.live, 0);
    // Two frames so far, the acknowledgement and the first event; the count must still be two
    // after the late calls.
    auto before = f.output.sent.size();
    f.backend.sinks[0]->next(R"({"data":2})");  // a late event from the bus
    f.backend.sinks[0]->complete();
    EXPECT_EQ(f.output.sent.size(), before) << "nothing is sent for a completed id";
    EXPECT_EQ(f.output.sent[1], R"({"type":"next","id":"s1","payload":{"data":1}})");
}

TEST(WsProtocol, BackendErrorEndsOnlyThatSubscription) {
    Fixture f;
    f.init();
    f.protocol.on_text(R"({"type":"subscribe","id":"a","payload":{"query":"s"}})");
    f.protocol.on_text(R"({"type":"subscribe","id":"b","payload":{"query":"s"}})");
    f.backend.sinks[0]->error(R"([{"message":"boom"}])");
    EXPECT_EQ(f.output.sent.back(), R"({"type":"error","id":"a","payload":[{"message":"boom"}]})");
    EXPECT_TRUE(f.protocol.running("b"));
    EXPECT_FALSE(f.protocol.running("a"));
    // "b" is still running here, so closing the connection must release its handle and bring the
    // count to 0.
    f.protocol.on_closed();
    EXPECT_EQ(f.backend.live, 0);
}

// The id arrives as a\"b and is decoded to a"b. It must be escaped again on the way out, since a
// bare quote would end the JSON string early.
TEST(WsProtocol, IdIsEscapedInFrames) {
    Fixture f;
    f.init();
    f.protocol.on_text(R"({"type":"subscribe","id":"a\"b","payload":{"query":"instant"}})");
    EXPECT_EQ(f.output.sent[1], R"({"type":"next","id":"a\"b","payload":{"data":{"x":1}}})");
}

// Changes the session while one subscription runs, then sends a second operation: the identity is
// checked again for each operation, not just at init.
TEST(WsProtocol, OperationsOfAnIdentityThatNoLongerHoldsCloseTheConnection) {
    using qv::ws::Standing;
    struct Case {
        const char* name;
        Standing standing;
        std::optional<CloseCode> code;
        const char* reason;
    };
    // The client renews its session on this reason text and subscribes again.
    for (const Case& c : {Case{"live", Standing::live, std::nullopt, ""},
                          Case{"expired or ended", Standing::ended, CloseCode::unauthorized, "Token expired or invalid"},
                          Case{"team lost", Standing::lost_access, CloseCode::forbidden, "Forbidden"}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.init();
        f.protocol.on_text(R"({"type":"subscribe","id":"1","payload":{"query":"q"}})");
        ASSERT_EQ(f.backend.live, 1);
        f.backend.session = c.standing;
        f.protocol.on_text(R"({"type":"subscribe","id":"2","payload":{"query":"instant"}})");
        EXPECT_EQ(f.output.closed, c.code);
        EXPECT_EQ(f.output.reason, c.reason);
        // While the session is live the count stays at 1, because the "instant" query leaves no
        // handle behind.
        EXPECT_EQ(f.backend.live, c.code ? 0 : 1) << "a closed connection keeps no subscription";
        if (c.code) {
            // The first subscription sends nothing by itself, so the acknowledgement must be the
            // only frame.
            EXPECT_EQ(f.output.sent.size(), 1U) << "the refused operation ran: " << f.output.sent.back();
        }
    }
}

// A guest is an identity without a user. The session is set to ended, so a check made by mistake
// would close the connection and also show up in the counter.
TEST(WsProtocol, GuestsHoldNoSessionToCheck) {
    struct GuestBackend : FakeBackend {
        qv::Result<qv::ws::Identity> authenticate(const nlohmann::json&) override { return qv::ws::Identity{}; }
    } guest;
    guest.session = qv::ws::Standing::ended;
    FakeOutput output;
    qv::ws::Protocol* self = nullptr;
    // Wired by hand because Fixture owns a plain FakeBackend. `self` is captured by reference
    // since it is set only after the protocol exists.
    qv::ws::Protocol protocol{guest, output, [&self](const std::string& id) { return std::make_shared<DirectSink>(self, id); }};
    self = &protocol;
    protocol.on_text(R"({"type":"connection_init"})");
    protocol.on_text(R"({"type":"subscribe","id":"1","payload":{"query":"instant"}})");
    EXPECT_FALSE(output.closed);
    EXPECT_EQ(guest.standing_asked, 0);
}
