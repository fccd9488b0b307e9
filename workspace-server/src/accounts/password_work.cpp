/*
 * Runs password hashing and checking on a private pool while the calling thread blocks for the
 * answer. enter() claims a slot before a job is posted, and the job gives it back when its
 * computation ends.
 */
#include "accounts/password_work.h"

#include <boost/asio/post.hpp>
#include <future>

#include "accounts/crypto.h"

namespace qv::accounts {

PasswordWork::PasswordWork(std::size_t threads, std::size_t max_waiting)
    : pool_(threads == 0 ? 1 : threads), max_waiting_(max_waiting == 0 ? 1 : max_waiting) {}

PasswordWork::~PasswordWork() { pool_.join(); }

bool PasswordWork::enter() {
    std::size_t now = in_flight_.load();
    // A failed exchange reloads `now`, so the limit is tested again before each attempt; a
    // separate test and increment could overshoot it.
    do {
        if (now >= max_waiting_) return false;
    } while (!in_flight_.compare_exchange_weak(now, now + 1));
    return true;
}

Result<std::string> PasswordWork::hash(std::string password) {
    if (!enter()) return Error{kPasswordWorkBusy};
    std::promise<Result<std::string>> promise;
    auto answer = promise.get_future();
    // The promise stays on the caller's stack; waiting in get() keeps it there until the job sets
    // the value.
    boost::asio::post(pool_, [this, &promise, password = std::move(password)] {
        auto hashed = hash_password(password);
        // Released before the answer is delivered, so a caller holding its result no longer counts
        // in in_flight().
        --in_flight_;
        promise.set_value(std::move(hashed));
    });
    return answer.get();
}

Result<bool> PasswordWork::verify(std::string hash, std::string password) {
    if (!enter()) return Error{kPasswordWorkBusy};
    std::promise<bool> promise;
    auto answer = promise.get_future();
    boost::asio::post(pool_, [this, &promise, hash = std::move(hash), password = std::move(password)] {
        bool matches = verify_password(hash, password);
        --in_flight_;
        promise.set_value(matches);
    });
    return answer.get();
}

}  // namespace qv::accounts
