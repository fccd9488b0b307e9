/*
 * Keeps fixed-window attempt counters in one map, where the key's text separates kinds and
 * parties. admit checks both parties before it charges either, so a refusal costs nothing; refund
 * takes one charge back. A window starts with the first charge and later ones do not extend it;
 * live drops a counter whose window has run out. live and sweep take no lock themselves and rely
 * on the caller holding mutex_.
 */
#include "accounts/auth_throttle.h"

#include <algorithm>

namespace qv::accounts {
namespace {

// A sign-in gives "0a:x" for address x and "0c:x" for client x, so equal texts do not share a
// counter.
std::string key_of(AuthThrottle::Kind kind, char scope, std::string_view value) {
    std::string key;
    key.reserve(value.size() + 3);
    key.push_back(static_cast<char>('0' + static_cast<int>(kind)));
    key.push_back(scope);
    key.push_back(':');
    key.append(value);
    return key;
}

}  // namespace

const ThrottleBudget& AuthThrottle::budget(Kind kind) const {
    switch (kind) {
        case Kind::sign_in: return limits_.sign_in;
        case Kind::code: return limits_.code;
        case Kind::mail: return limits_.mail;
    }
    return limits_.mail;
}

AuthThrottle::Counter* AuthThrottle::live(const std::string& key, Clock::time_point now) {
    auto it = counters_.find(key);
    if (it == counters_.end()) return nullptr;
    if (now - it->second.started >= limits_.window) {
        counters_.erase(it);
        return nullptr;
    }
    return &it->second;
}

void AuthThrottle::sweep(Clock::time_point now) {
    std::erase_if(counters_, [&](const auto& entry) { return now - entry.second.started >= limits_.window; });
    if (counters_.size() >= kMaxCounters) counters_.clear();
}

AuthThrottle::Admission AuthThrottle::admit(Kind kind, std::string_view address, std::string_view client,
                                            Clock::time_point now) {
    const ThrottleBudget& allowed = budget(kind);
    struct Part {
        std::string key;
        std::size_t limit;
    };
    // Limit 0 marks a part as uncounted, because its text is empty or its budget is 0; both loops
    // skip it.
    Part parts[2] = {{key_of(kind, 'a', address), address.empty() ? 0 : allowed.per_address},
                     {key_of(kind, 'c', client), client.empty() ? 0 : allowed.per_client}};
    std::lock_guard lock(mutex_);
    Admission admission;
    for (const auto& part : parts) {
        if (part.limit == 0) continue;
        Counter* counter = live(part.key, now);
        if (counter != nullptr && counter->used >= part.limit) {
            // Rounded up so that a retry lands outside the window: 0.5 s left gives 1. When both
            // parts are spent, the longer wait is reported.
            auto left = std::chrono::ceil<std::chrono::seconds>(counter->started + limits_.window - now).count();
            admission.admitted = false;
            admission.retry_after_seconds = std::max<std::int64_t>({admission.retry_after_seconds, left, 1});
        }
    }
    if (!admission.admitted) return admission;
    if (counters_.size() >= kMaxCounters) sweep(now);
    for (const auto& part : parts) {
        if (part.limit == 0) continue;
        // Looked up afresh, since sweep may have erased the counter the first loop saw.
        Counter* counter = live(part.key, now);
        if (counter == nullptr) counter = &(counters_[part.key] = Counter{0, now});
        ++counter->used;
    }
    return admission;
}

void AuthThrottle::refund(Kind kind, std::string_view address, std::string_view client, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (const auto& key : {key_of(kind, 'a', address), key_of(kind, 'c', client)}) {
        if (Counter* counter = live(key, now); counter != nullptr && counter->used > 0) --counter->used;
    }
}

}  // namespace qv::accounts
