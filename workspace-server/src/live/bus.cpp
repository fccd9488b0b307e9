#include "live/bus.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace qv::live {

class Bus::Core {
public:
    Token add(std::string topic, std::shared_ptr<Subscriber> subscriber) {
        std::lock_guard lock(mutex_);
        Token token = next_token_++;
        topics_[std::move(topic)].push_back({token, std::move(subscriber)});
        live_.insert(token);
        return token;
    }

    void remove(Token token) {
        std::lock_guard lock(mutex_);
        if (live_.erase(token) == 0) {
            return;
        }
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

    std::size_t subscriber_count(std::string_view topic) const {
        std::lock_guard lock(mutex_);
        auto it = topics_.find(topic);
        return it == topics_.end() ? 0 : it->second.size();
    }

    // Delivers on the caller's thread.
    std::size_t publish_here(std::string_view topic, const nlohmann::json& record) {
        auto targets = targets_of(topic);
        offer(targets, record);
        return targets.size();
    }

    std::size_t enqueue(std::string_view topic, const nlohmann::json& record, bool may_wait) {
        Job job{nullptr, targets_of(topic)};
        const std::size_t offered = job.targets.size();
        if (offered == 0) {
            return 0;
        }
        job.record = std::make_shared<const nlohmann::json>(record);
        {
            std::unique_lock lock(queue_mutex_);
            if (may_wait) {
                queue_changed_.wait(lock, [this] { return stopping_ || queue_.size() < kMaxPending; });
            }
            if (stopping_) {
                return offered;
            }
            queue_.push_back(std::move(job));
            ++queued_;
        }
        queue_changed_.notify_all();
        return offered;
    }

    void dispatch_loop() {
        std::unique_lock lock(queue_mutex_);
        for (;;) {
            queue_changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            Job job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            queue_changed_.notify_all();  // a publisher may be waiting for room
            offer(job.targets, *job.record);
            job = Job{};  // subscribers and the record are released outside the lock
            lock.lock();
            ++delivered_;
            queue_changed_.notify_all();  // flush() waits for this count
        }
    }

    void flush() {
        std::unique_lock lock(queue_mutex_);
        const std::uint64_t target = queued_;
        queue_changed_.wait(lock, [&] { return stopping_ || delivered_ >= target; });
    }

    void stop() {
        std::deque<Job> dropped;  // released after the lock: a subscriber's end may reach the bus
        {
            std::lock_guard lock(queue_mutex_);
            stopping_ = true;
            dropped.swap(queue_);
        }
        queue_changed_.notify_all();
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Subscriber> subscriber;
    };
    struct Job {
        std::shared_ptr<const nlohmann::json> record;
        std::vector<Entry> targets;
    };

    std::vector<Entry> targets_of(std::string_view topic) const {
        std::lock_guard lock(mutex_);
        auto it = topics_.find(topic);
        return it == topics_.end() ? std::vector<Entry>{} : it->second;
    }

    bool registered(Token token) const {
        std::lock_guard lock(mutex_);
        return live_.contains(token);
    }

    void offer(const std::vector<Entry>& targets, const nlohmann::json& record) {
        for (const auto& entry : targets) {
            // Removed after the record was queued (a completed subscription, a closed socket):
            // it must not hear of later writes.
            if (!registered(entry.token)) {
                continue;
            }
            if (!entry.subscriber->deliver(record)) {
                remove(entry.token);
            }
        }
    }

    mutable std::mutex mutex_;
    Token next_token_ = 1;
    std::map<std::string, std::vector<Entry>, std::less<>> topics_;
    std::unordered_set<Token> live_;

    // The dispatch queue has its own lock, so publishing never waits for a delivery.
    std::mutex queue_mutex_;
    std::condition_variable queue_changed_;
    std::deque<Job> queue_;
    std::uint64_t queued_ = 0;     // jobs ever queued
    std::uint64_t delivered_ = 0;  // jobs ever finished
    bool stopping_ = false;
};

Bus::Bus(Delivery delivery) : core_(std::make_shared<Core>()) {
    if (delivery == Delivery::dispatched) {
        dispatcher_ = std::thread([core = core_] { core->dispatch_loop(); });
    }
}

Bus::~Bus() {
    core_->stop();
    if (!dispatcher_.joinable()) {
        return;
    }
    // A subscriber released by the dispatch thread may hold the bus's last reference; that
    // thread keeps the core alive itself and ends after the delivery it is in.
    if (dispatcher_.get_id() == std::this_thread::get_id()) {
        dispatcher_.detach();
    } else {
        dispatcher_.join();
    }
}

Bus::Token Bus::add(std::string topic, std::shared_ptr<Subscriber> subscriber) {
    return core_->add(std::move(topic), std::move(subscriber));
}

void Bus::remove(Token token) { core_->remove(token); }

std::size_t Bus::publish(std::string_view topic, const nlohmann::json& record) {
    if (!dispatcher_.joinable()) {
        return core_->publish_here(topic, record);
    }
    // The dispatch thread itself never waits for room: it is the one that makes it.
    return core_->enqueue(topic, record, std::this_thread::get_id() != dispatcher_.get_id());
}

void Bus::flush() {
    if (dispatcher_.joinable() && std::this_thread::get_id() != dispatcher_.get_id()) {
        core_->flush();
    }
}

std::size_t Bus::subscriber_count(std::string_view topic) const { return core_->subscriber_count(topic); }

}  // namespace qv::live
