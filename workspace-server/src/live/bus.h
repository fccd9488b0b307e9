#pragma once
// The live-update bus: every write publishes the changed record (a deletion is the record with
// `deletedAt` set) on a topic, the name of the subscription root field that carries it
// ("subTask", "subMessage", …). Each subscriber decides for itself whether its viewer may see
// the record and what to send.
//
// Ownership: the bus keeps subscribers alive until they are removed, and owns its dispatch
// thread, which it stops (dropping what was not delivered yet) when destroyed.
// Threading: all members are thread-safe. By default publish() only queues the record: one
// dispatch thread of the bus offers it to the subscribers, so a write's answer never waits for
// the subscribers' selections. Records are offered in the order they were published, to every
// subscriber, so each connection sees the writes in order. Deliveries run outside the bus's
// lock, so a subscriber may add or remove subscriptions while being delivered to; a subscriber
// removed before its turn is skipped. With Delivery::on_publisher, publish() delivers on the
// caller's thread before returning instead.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

namespace qv::live {

class Subscriber {
public:
    virtual ~Subscriber() = default;
    // Returns false when the subscriber is gone for good; the bus then drops it.
    virtual bool deliver(const nlohmann::json& record) = 0;
};

class Bus {
public:
    using Token = std::uint64_t;
    enum class Delivery { dispatched, on_publisher };

    explicit Bus(Delivery delivery = Delivery::dispatched);
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    Token add(std::string topic, std::shared_ptr<Subscriber> subscriber);
    void remove(Token token);
    // Returns how many subscribers the record is offered to. When more than kMaxPending records
    // wait for the dispatch thread, the publisher waits for room: writes slow down rather than
    // the queue growing without bound.
    std::size_t publish(std::string_view topic, const nlohmann::json& record);
    // Returns once every record published before the call has been offered to its subscribers.
    void flush();
    [[nodiscard]] std::size_t subscriber_count(std::string_view topic) const;

    static constexpr std::size_t kMaxPending = 4096;

private:
    class Core;
    // Shared with the dispatch thread, which may outlive the bus by the delivery it is in.
    std::shared_ptr<Core> core_;
    std::thread dispatcher_;
};

}  // namespace qv::live
