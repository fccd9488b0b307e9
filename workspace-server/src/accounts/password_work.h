#pragma once
// Argon2id hashing and checking (64 MiB and a good fraction of a second each) on a small pool
// of threads of its own, never on an I/O thread. The caller (a GraphQL worker) waits for the
// answer. At most `max_waiting` calls are queued or running at once; more are refused at once
// with kPasswordWorkBusy, so a burst of sign-ins cannot tie up every GraphQL worker (or hold
// more than a few times 64 MiB) while other requests wait.
//
// Ownership: owned by the account service; the destructor waits for the work in progress.
// Threading: hash() and verify() may be called from any thread except the pool's own.

#include <atomic>
#include <cstddef>
#include <string>

#include <boost/asio/thread_pool.hpp>

#include "util/result.h"

namespace qv::accounts {

inline constexpr const char* kPasswordWorkBusy = "password work busy";

class PasswordWork {
public:
    PasswordWork(std::size_t threads, std::size_t max_waiting);
    ~PasswordWork();
    PasswordWork(const PasswordWork&) = delete;
    PasswordWork& operator=(const PasswordWork&) = delete;

    Result<std::string> hash(std::string password);
    // True when `password` matches `hash`.
    Result<bool> verify(std::string hash, std::string password);

    // Calls queued or running now.
    [[nodiscard]] std::size_t in_flight() const { return in_flight_.load(); }

private:
    bool enter();

    boost::asio::thread_pool pool_;
    std::size_t max_waiting_;
    std::atomic<std::size_t> in_flight_{0};
};

}  // namespace qv::accounts
