#pragma once
// Throttles the account operations that can be guessed at or that send mail: password sign-ins,
// verification-code checks and mails, each counted per e-mail address and per client (remote
// address) in a fixed window. An operation takes its attempt before it runs; a sign-in or code
// check that succeeds gives its attempt back, so only failures use up the budget and many people
// behind one address can still sign in.
//
// Ownership: owned by the account service.
// Threading: thread-safe (one mutex); the time is passed in so tests can move it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv::accounts {

struct ThrottleBudget {
    std::size_t per_address = 0;  // 0: not counted
    std::size_t per_client = 0;
};

struct ThrottleLimits {
    std::chrono::seconds window{15 * 60};
    ThrottleBudget sign_in{10, 100};  // password checks
    ThrottleBudget code{10, 100};     // verification code and link checks
    ThrottleBudget mail{3, 20};       // verification and recovery mails
};

class AuthThrottle {
public:
    using Clock = std::chrono::steady_clock;
    enum class Kind : std::uint8_t { sign_in, code, mail };

    struct Admission {
        bool admitted = true;
        std::int64_t retry_after_seconds = 0;  // when refused
    };

    explicit AuthThrottle(ThrottleLimits limits) : limits_(limits) {}

    // Takes one attempt for `address` and for `client` (either may be empty: not counted), or
    // refuses without taking any when either budget is spent.
    Admission admit(Kind kind, std::string_view address, std::string_view client, Clock::time_point now = Clock::now());
    // Gives back an attempt admitted in the same window (a success).
    void refund(Kind kind, std::string_view address, std::string_view client, Clock::time_point now = Clock::now());

    // Past this many counters the expired ones are dropped; if all are live, all are dropped
    // (memory stays bounded; the per-client counters bound what one client gains from that).
    static constexpr std::size_t kMaxCounters = 200'000;

private:
    struct Counter {
        std::size_t used = 0;
        Clock::time_point started;
    };
    [[nodiscard]] const ThrottleBudget& budget(Kind kind) const;
    Counter* live(const std::string& key, Clock::time_point now);
    void sweep(Clock::time_point now);

    ThrottleLimits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, Counter> counters_;
};

}  // namespace qv::accounts
