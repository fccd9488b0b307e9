#pragma once
// Open connections per remote address, under a cap: one address cannot hold every descriptor
// of the process. A slot is taken when a connection is accepted and given back when the last
// holder of its token lets go (the HTTP session, or the WebSocket session that took over).
//
// Ownership: held by shared_ptr; every token keeps the counts alive.
// Threading: thread-safe (one mutex).

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv::http {

class AddressSlots : public std::enable_shared_from_this<AddressSlots> {
public:
    // 0 means no cap.
    explicit AddressSlots(std::size_t per_address) : per_address_(per_address) {}

    // A token for one more connection from `address`, or null when that address is at its cap.
    std::shared_ptr<void> acquire(const std::string& address);
    [[nodiscard]] std::size_t open_from(const std::string& address);

private:
    void release(const std::string& address);

    std::size_t per_address_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> open_;
};

}  // namespace qv::http
