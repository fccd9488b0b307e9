#include "live/bus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

namespace {

struct Recorder : qv::live::Subscriber {
    std::vector<std::string> seen;
    bool alive = true;
    qv::live::Bus* bus = nullptr;
    qv::live::Bus::Token remove_on_delivery = 0;
    bool deliver(const nlohmann::json& record) override {
        seen.push_back(record["id"]);
        if (remove_on_delivery != 0) {
            bus->remove(remove_on_delivery);  // unsubscribing from inside a delivery must not deadlock
        }
        return alive;
    }
};

}  // namespace

TEST(LiveBus, TopicsAreSeparateAndGoneSubscribersAreDropped) {
    qv::live::Bus bus;
    auto tasks = std::make_shared<Recorder>();
    auto messages = std::make_shared<Recorder>();
    bus.add("subTask", tasks);
    bus.add("subMessage", messages);
    EXPECT_EQ(bus.publish("subTask", {{"id", "t1"}}), 1u);
    bus.flush();
    EXPECT_EQ(tasks->seen, std::vector<std::string>{"t1"});
    EXPECT_TRUE(messages->seen.empty());

    tasks->alive = false;
    bus.publish("subTask", {{"id", "t2"}});
    bus.flush();
    EXPECT_EQ(bus.subscriber_count("subTask"), 0u);
    EXPECT_EQ(bus.publish("subTask", {{"id", "t3"}}), 0u);
}

TEST(LiveBus, SubscriberMayUnsubscribeWhileBeingDelivered) {
    qv::live::Bus bus;
    auto self = std::make_shared<Recorder>();
    self->bus = &bus;
    self->remove_on_delivery = bus.add("subTask", self);
    bus.publish("subTask", {{"id", "a"}});
    bus.publish("subTask", {{"id", "b"}});
    bus.flush();
    EXPECT_EQ(self->seen, std::vector<std::string>{"a"});
}

namespace {

// Holds the dispatch thread inside its first delivery until released (or until a generous
// guard runs out, so a bus that delivers on the publisher fails instead of hanging).
struct Gate : qv::live::Subscriber {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true;
    bool released_in_time = false;
    bool deliver(const nlohmann::json&) override {
        if (first) {
            first = false;
            entered.set_value();
            released_in_time = released.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        }
        return true;
    }
};

struct Log : qv::live::Subscriber {
    std::mutex mutex;
    std::vector<int> seen;
    bool deliver(const nlohmann::json& record) override {
        std::lock_guard lock(mutex);
        seen.push_back(record["n"].get<int>());
        return true;
    }
};

}  // namespace

// A write's answer must not wait for the subscribers' selections: publishing returns while a
// subscriber is still busy, and everyone gets every record in the order it was published.
TEST(LiveBus, PublishingDoesNotWaitForSubscribersAndKeepsTheOrder) {
    qv::live::Bus bus;
    auto gate = std::make_shared<Gate>();
    auto early = std::make_shared<Log>();
    auto late = std::make_shared<Log>();
    bus.add("subTask", early);
    bus.add("subTask", gate);
    bus.add("subTask", late);
    auto entered = gate->entered.get_future();
    for (int n = 0; n < 50; ++n) bus.publish("subTask", {{"n", n}});
    entered.wait();
    gate->release.set_value();  // only reachable because publish() has returned
    bus.flush();
    EXPECT_TRUE(gate->released_in_time) << "publish() waited for a subscriber";
    std::vector<int> all(50);
    for (int n = 0; n < 50; ++n) all[static_cast<std::size_t>(n)] = n;
    EXPECT_EQ(early->seen, all);
    EXPECT_EQ(late->seen, all);
}

// A subscription completed (or a socket closed) after a record was published but before its
// turn came must not receive it: the client has been told the subscription ended.
TEST(LiveBus, SubscriberRemovedBeforeItsTurnIsSkipped) {
    qv::live::Bus bus;
    auto gate = std::make_shared<Gate>();
    auto gone = std::make_shared<Log>();
    auto stays = std::make_shared<Log>();
    bus.add("subTask", gate);
    auto token = bus.add("subTask", gone);
    bus.add("subTask", stays);
    auto entered = gate->entered.get_future();
    bus.publish("subTask", {{"n", 1}});
    entered.wait();
    bus.remove(token);
    gate->release.set_value();
    bus.flush();
    EXPECT_TRUE(gone->seen.empty());
    EXPECT_EQ(stays->seen, std::vector<int>{1});
}

TEST(LiveBus, BusEndsWithRecordsStillQueued) {
    auto gate = std::make_shared<Gate>();
    auto log = std::make_shared<Log>();
    {
        qv::live::Bus bus;
        bus.add("subTask", gate);
        bus.add("subTask", log);
        auto entered = gate->entered.get_future();
        for (int n = 0; n < 5; ++n) bus.publish("subTask", {{"n", n}});
        entered.wait();
        gate->release.set_value();
    }  // joins the dispatch thread; what was not delivered yet is dropped
    std::lock_guard lock(log->mutex);
    EXPECT_LE(log->seen.size(), 5u);
    for (std::size_t i = 0; i < log->seen.size(); ++i) EXPECT_EQ(log->seen[i], static_cast<int>(i));
}
