#pragma once
// The live-update bus: every write publishes the changed record (a deletion is the record with
// `deletedAt` set) on a topic, the name of the subscription root field that carries it
// ("subTask", "subMessage", …). Each subscriber decides for itself whether its viewer may see
// the record and what to send.
//
// Ownership: the bus keeps subscribers alive until they are removed.
// Threading: all members are thread-safe. publish() delivers on the caller's thread, outside
// the bus's lock, so a subscriber may add or remove subscriptions while being delivered to.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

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

    Token add(std::string topic, std::shared_ptr<Subscriber> subscriber);
    void remove(Token token);
    // Returns how many subscribers were offered the record.
    std::size_t publish(std::string_view topic, const nlohmann::json& record);
    [[nodiscard]] std::size_t subscriber_count(std::string_view topic) const;

private:
    struct Entry {
        Token token;
        std::shared_ptr<Subscriber> subscriber;
    };
    mutable std::mutex mutex_;
    Token next_token_ = 1;
    std::map<std::string, std::vector<Entry>, std::less<>> topics_;
};

}  // namespace qv::live
