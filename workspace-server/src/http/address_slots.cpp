/*
 * Counts open connections per address in a map and ties each slot to a shared_ptr whose deleter
 * calls release.
 */
#include "http/address_slots.h"

namespace qv::http {

std::shared_ptr<void> AddressSlots::acquire(const std::string& address) {
    {
        // Unlocked before the token is built: if that construction throws, the deleter runs
        // release, which locks this same mutex.
        std::lock_guard lock(mutex_);
        auto& count = open_[address];
        if (per_address_ != 0 && count >= per_address_) {
            if (count == 0) open_.erase(address);
            return nullptr;
        }
        ++count;
    }
    // The token points at the counts (never read through); its deleter gives the slot back.
    return std::shared_ptr<void>(static_cast<void*>(this),
                                 [self = shared_from_this(), address](void*) { self->release(address); });
}

void AddressSlots::release(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(address);
    if (it == open_.end()) return;
    // Erasing at zero keeps the map from growing with every address ever seen.
    if (--it->second == 0) open_.erase(it);
}

std::size_t AddressSlots::open_from(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(address);
    return it == open_.end() ? 0 : it->second;
}

}  // namespace qv::http
