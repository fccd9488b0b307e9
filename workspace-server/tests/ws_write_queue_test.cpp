// The outgoing frame queue shared by the socket sessions, driven by a scripted connection: what
// it writes, in which order, when the close frame goes out and what the byte cap lets through.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ws/write_queue.h"

namespace {

namespace websocket = boost::beast::websocket;
using qv::ws::WriteQueue;

// Records what the queue asked of the socket; a write stays in flight until finish().
struct Connection {
    // Holds one entry per callback, such as "write a" or "close 1000 bye", so a single comparison
    // checks both content and order across writes and the close.
    std::vector<std::string> log;
    // Completion handler of the current write; non-empty means a write is in flight, and both the
    // overlap check and drain() rely on that.
    WriteQueue::Done in_flight;
    int overflows = 0;

    // The callbacks capture this connection by pointer, so it must stay in place and outlive the
    // queue returned here.
    WriteQueue queue(std::size_t max_bytes = WriteQueue::kNoCap) {
        return WriteQueue(
            [this](const std::string& frame, WriteQueue::Done done) {
                // A WebSocket stream allows one write at a time; a second one corrupts frames.
                if (in_flight)
                    ADD_FAILURE() << "write of " << frame << " started while another is in flight";
                log.push_back("write " + frame);
                in_flight = std::move(done);
            },
            [this](const websocket::close_reason& why) {
                log.push_back("close " + std::to_string(why.code) + " " +
                              std::string(why.reason.c_str()));
            },
            max_bytes, [this] { ++overflows; });
    }
    // Completes the current write with the given result; the default error code means success. The
    // handler is moved out and the field cleared before the call, because the queue may start its
    // next write from inside done(). That write stores a new handler here, which clearing
    // afterwards would erase, and a field still set would trip the overlap check.
    void finish(boost::beast::error_code ec = {}) {
        ASSERT_TRUE(in_flight) << "no write in flight";
        auto done = std::move(in_flight);
        in_flight = nullptr;
        done(ec);
    }
    // Completing one write can start the next, so this loops until the queue hands over nothing
    // more.
    void drain() {
        while (in_flight)
            finish();
    }
};

struct Script {
    const char* name;
    std::function<void(WriteQueue&, Connection&)> run;
    std::vector<std::string> log;
};

TEST(WriteQueueTest, WritesInOrderOneAtATimeThenCloses) {
    const auto broken = make_error_code(boost::beast::errc::connection_reset);
    // A WebSocket control frame carries at most 125 payload bytes, two of them for the close code,
    // which leaves 123 for the reason. The script below expects these 200 characters cut to 120.
    const std::string long_reason(200, 'r');
    const Script scripts[] = {
        {"frames queued behind a write go out in order",
         [](WriteQueue& q, Connection& c) {
             q.push("a");
             q.push("b");
             // Completing "a" starts "b", so "c" arrives while a write is in flight and has to
             // wait its turn.
             c.finish();
             q.push("c");
             c.drain();
         },
         {"write a", "write b", "write c"}},
        {"the close frame waits for the frames queued before it; later frames are ignored",
         [](WriteQueue& q, Connection& c) {
             q.push("a");
             q.push("b");
             q.close(websocket::close_code::normal, "bye");
             q.push("c");
             c.drain();
         },
         {"write a", "write b", "close 1000 bye"}},
        {"dropping unsent frames keeps the one in flight",
         [](WriteQueue& q, Connection& c) {
             q.push("a");
             q.push("b");
             q.push("c");
             // Removes "b" and "c" but not "a", which the connection already holds; the close then
             // follows as soon as "a" completes.
             q.drop_unsent();
             q.close(websocket::close_code::try_again_later, "slow");
             c.drain();
         },
         {"write a", "close 1013 slow"}},
        {"an idle queue closes at once, and only the first close counts",
         [](WriteQueue& q, Connection&) {
             q.close(websocket::close_code::going_away, "first");
             q.close(websocket::close_code::internal_error, "second");
         },
         {"close 1001 first"}},
        {"a close reason is cut to fit the close frame",
         [&](WriteQueue& q, Connection&) { q.close(websocket::close_code::normal, long_reason); },
         {"close 1000 " + std::string(120, 'r')}},
        {"a failed write ends writing: no further frame and no close",
         [&](WriteQueue& q, Connection& c) {
             q.push("a");
             q.push("b");
             // The close is requested before the failure, so the error has to discard a pending
             // close as well as "b".
             q.close(websocket::close_code::normal, "");
             c.finish(broken);
         },
         {"write a"}},
        {"abandoning lets the write in flight finish and sends nothing more",
         [](WriteQueue& q, Connection& c) {
             q.push("a");
             q.push("b");
             q.abandon();
             q.push("c");
             q.close(websocket::close_code::normal, "");
             c.drain();
         },
         {"write a"}},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        Connection connection;
        // Declared after the connection, so it is destroyed first, while its callbacks still have
        // a valid target.
        auto queue = connection.queue();
        script.run(queue, connection);
        EXPECT_EQ(connection.log, script.log);
        // Catches a script that ends with a write still unfinished, which the log alone would not
        // show.
        EXPECT_FALSE(connection.in_flight);
    }
}

TEST(WriteQueueTest, CapCountsWaitingFramesAndReportsTheOverflowOnce) {
    struct Case {
        const char* name;
        std::function<void(WriteQueue&, Connection&)> arrange;
        // Bytes requested once arrange has run. They fit if the total with queued, in-flight and
        // already reserved bytes is at most 10: 10 on an empty queue passes, while 8 queued plus 3
        // makes 11 and is refused.
        std::size_t reserve;
        bool accepted;
    };
    // The cap is 10 bytes in every case.
    const Case cases[] = {
        {"room left", [](WriteQueue&, Connection&) {}, 10, true},
        {"past the cap", [](WriteQueue&, Connection&) {}, 11, false},
        {"queued frames count", [](WriteQueue& q, Connection&) { q.push("12345678"); }, 3, false},
        {"other reservations count", [](WriteQueue& q, Connection&) { EXPECT_TRUE(q.reserve(8)); },
         3, false},
        {"a released reservation frees its bytes",
         [](WriteQueue& q, Connection&) {
             EXPECT_TRUE(q.reserve(8));
             q.release(8);
         },
         10, true},
        {"a written frame frees its bytes",
         [](WriteQueue& q, Connection& c) {
             q.push("12345678");
             c.finish();
         },
         10, true},
        {"dropped frames free their bytes, the one in flight does not",
         [](WriteQueue& q, Connection&) {
             q.push("1234");
             q.push("5678");
             // Frees the 4 bytes of "5678" while "1234" in flight still counts, so 4 + 6 reaches
             // the cap exactly.
             q.drop_unsent();
         },
         6, true},
        {"a failed write frees every waiting frame",
         [](WriteQueue& q, Connection& c) {
             q.push("1234");
             q.push("5678");
             c.finish(make_error_code(boost::beast::errc::connection_reset));
         },
         10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        auto queue = connection.queue(10);
        c.arrange(queue, connection);
        EXPECT_EQ(queue.reserve(c.reserve), c.accepted);
        EXPECT_EQ(connection.overflows, c.accepted ? 0 : 1);
        // Once over, the connection is on its way out: everything is refused, and reported no more.
        if (!c.accepted) {
            // One byte would fit beside the 8 already counted in two of the cases, so this refusal
            // shows that the overflow state sticks, rather than the sum being checked again.
            EXPECT_FALSE(queue.reserve(1));
            EXPECT_EQ(connection.overflows, 1);
        }
    }
}

}  // namespace
