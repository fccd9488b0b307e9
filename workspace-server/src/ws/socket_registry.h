/*
 * Tracks open sockets without keeping them alive. Sessions are added as weak references, expired
 * ones are swept out now and then, and closing works on a copy of the list.
 */
#pragma once
// Keeps weak references to open sockets so a stopping server can close them with "going away".
// Thread-safe.

#include <memory>
#include <mutex>
#include <vector>

#include "ws/socket_session.h"

namespace qv::ws {

class SocketRegistry {
public:
    void add(const std::shared_ptr<SocketSession>& session) {
        std::lock_guard lock(mutex_);
        // Sweeps only when the size is a multiple of 64, so most adds skip the full scan.
        if (sessions_.size() >= 64 && sessions_.size() % 64 == 0) {
            std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
        }
        sessions_.push_back(session);
    }
    void close_all() {
        std::vector<std::weak_ptr<SocketSession>> sessions;
        {
            std::lock_guard lock(mutex_);
            sessions = sessions_;
        }
        // Runs outside the lock, so a shutdown that leads back into the registry cannot deadlock
        // on the mutex.
        for (auto& weak : sessions) {
            if (auto session = weak.lock()) {
                session->shutdown();
            }
        }
    }
    std::size_t open_count() {
        std::lock_guard lock(mutex_);
        std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
        return sessions_.size();
    }

private:
    std::mutex mutex_;
    std::vector<std::weak_ptr<SocketSession>> sessions_;
};

}  // namespace qv::ws
