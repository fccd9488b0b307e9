#include "live/bus.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(tasks->seen, std::vector<std::string>{"t1"});
    EXPECT_TRUE(messages->seen.empty());

    tasks->alive = false;
    bus.publish("subTask", {{"id", "t2"}});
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
    EXPECT_EQ(self->seen, std::vector<std::string>{"a"});
}
