#include "live/bus.h"

#include <algorithm>

namespace qv::live {

Bus::Token Bus::add(std::string topic, std::shared_ptr<Subscriber> subscriber) {
    std::lock_guard lock(mutex_);
    Token token = next_token_++;
    topics_[std::move(topic)].push_back({token, std::move(subscriber)});
    return token;
}

void Bus::remove(Token token) {
    std::lock_guard lock(mutex_);
    for (auto it = topics_.begin(); it != topics_.end(); ++it) {
        auto& entries = it->second;
        auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.token == token; });
        if (found != entries.end()) {
            entries.erase(found);
            if (entries.empty()) {
                topics_.erase(it);
            }
            return;
        }
    }
}

std::size_t Bus::publish(std::string_view topic, const nlohmann::json& record) {
    std::vector<Entry> targets;
    {
        std::lock_guard lock(mutex_);
        auto it = topics_.find(topic);
        if (it == topics_.end()) {
            return 0;
        }
        targets = it->second;
    }
    for (const auto& entry : targets) {
        if (!entry.subscriber->deliver(record)) {
            remove(entry.token);
        }
    }
    return targets.size();
}

std::size_t Bus::subscriber_count(std::string_view topic) const {
    std::lock_guard lock(mutex_);
    auto it = topics_.find(topic);
    return it == topics_.end() ? 0 : it->second.size();
}

}  // namespace qv::live
