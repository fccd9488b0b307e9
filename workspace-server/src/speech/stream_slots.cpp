/*
 * Counts open slots per user under one mutex; destroying a Slot calls release(), so a count
 * follows the lifetime of its slots.
 */
#include "speech/stream_slots.h"

namespace qv::speech {

std::unique_ptr<StreamSlots::Slot> StreamSlots::take(const std::string& user_id) {
    std::lock_guard lock(mutex_);
    auto& count = open_[user_id];
    if (count >= per_user_) return nullptr;
    ++count;
    return std::make_unique<Slot>(shared_from_this(), user_id);
}

std::size_t StreamSlots::held_by(const std::string& user_id) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(user_id);
    return it == open_.end() ? 0 : it->second;
}

void StreamSlots::release(const std::string& user_id) {
    std::lock_guard lock(mutex_);
    // Dropping the entry at zero keeps the map from growing with each user who ever dictated.
    if (auto it = open_.find(user_id); it != open_.end() && --it->second == 0) open_.erase(it);
}

}  // namespace qv::speech
