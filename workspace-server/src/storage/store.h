#pragma once
// The workspace store: one SQLite file, one connection per thread that uses it (SQLite
// connections must not be shared between threads), migrated once when opened.
//
// Ownership: held by shared_ptr; per-thread connections live until their thread ends.
// Threading: connection() and transaction() may be called from any thread; each thread gets
// its own connection. Writers are serialised by SQLite (BEGIN IMMEDIATE, busy timeout).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "graphql/query_scope.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::storage {

// As a graphql::QueryScope, a query's reads on this thread's connection share one snapshot.
class Store final : public graphql::QueryScope {
public:
    static Result<std::shared_ptr<Store>> open(const std::filesystem::path& file);
    explicit Store(std::filesystem::path file);

    // This thread's connection, opened on first use.
    Result<Database*> connection();
    // Runs `work` in one write transaction; rolls back when it fails.
    Status transaction(const std::function<Status(Database&)>& work);

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    void enter() override;
    void leave() override;

private:
    std::filesystem::path file_;
    std::uint64_t id_;
};

}  // namespace qv::storage
