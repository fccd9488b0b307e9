#pragma once
// How many transcription streams each user has open, with a cap: a slot is taken at the upgrade
// and given back when its stream's connection ends.
// Ownership: slots keep their counter alive, so they may outlive whoever handed them out.
// Threading: thread-safe.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qv::speech {

class StreamSlots : public std::enable_shared_from_this<StreamSlots> {
public:
    class Slot {
    public:
        Slot(std::shared_ptr<StreamSlots> owner, std::string user_id) : owner_(std::move(owner)), user_id_(std::move(user_id)) {}
        ~Slot() { owner_->release(user_id_); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        std::shared_ptr<StreamSlots> owner_;
        std::string user_id_;
    };

    explicit StreamSlots(std::size_t per_user) : per_user_(per_user) {}
    // A slot for `user_id`, or null when they already hold the most allowed.
    std::unique_ptr<Slot> take(const std::string& user_id);
    std::size_t held_by(const std::string& user_id);

private:
    void release(const std::string& user_id);

    std::size_t per_user_;
    std::mutex mutex_;
    std::map<std::string, std::size_t> open_;
};

}  // namespace qv::speech
