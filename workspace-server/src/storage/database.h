#pragma once
// A SQLite connection in WAL mode, with prepared statements as the only way to pass values.
//
// Ownership: Database owns its connection and a cache of prepared statements keyed by their SQL
// text; a Statement borrows the connection (and, when it came from the cache, goes back to it
// reset and with its bindings cleared) and must not outlive its Database.
// Threading: one Database per thread (SQLite "multi-thread" mode); do not share a connection.
// The statement cache belongs to the connection and is not locked, for the same reason.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/result.h"

namespace qv::storage {

class Database;

class Statement {
public:
    // `owner`, when given, takes the statement back into its cache instead of finalizing it.
    Statement(sqlite3* db, sqlite3_stmt* stmt, Database* owner = nullptr) : db_(db), stmt_(stmt), owner_(owner) {}
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in SQLite.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind_null(int index);

    // True while a row is available; errors end iteration and are kept in error().
    bool step();
    Status run();  // steps to completion
    void reset();

    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] bool is_null(int column) const;
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    Database* owner_;
    std::string error_;
};

class Database {
public:
    static Result<std::unique_ptr<Database>> open(const std::filesystem::path& file);
    explicit Database(sqlite3* db) : db_(db) {}
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // A statement for `sql`, from the cache when one is free. While a Statement is in use its
    // SQL may be prepared again (nested reads of the same query get their own statement).
    Result<Statement> prepare(std::string_view sql);
    // For constant SQL written in this code base only (schema, pragmas); never for input.
    // Ends a shared read snapshot first, since scripts here are transaction control.
    Status exec_script(const char* sql);
    [[nodiscard]] sqlite3* handle() const { return db_; }

    // Transaction control of a write, with statements prepared once and kept (a write
    // transaction is opened and ended for every mutation). Each ends a shared read snapshot
    // first, as exec_script does.
    Status begin_immediate();
    Status commit();
    void rollback();

    // Between begin_shared_reads() and end_shared_reads() (nested calls count), statements that
    // only read run in one deferred transaction, opened at the first read, so SQLite takes its
    // file lock once rather than once per statement. A statement that writes, and any script,
    // ends that transaction first, so writes behave as they do outside: their own implicit or
    // explicit transaction, never a late upgrade of an old snapshot; the next read opens a new
    // snapshot.
    void begin_shared_reads() { ++shared_reads_; }
    void end_shared_reads();
    [[nodiscard]] bool in_shared_read() const { return shared_read_open_; }

private:
    friend class Statement;
    // Called before a statement's first step while shared reads are on.
    void before_first_step(sqlite3_stmt* stmt);
    void end_shared_read_transaction();
    // Steps a statement of this code base's own, prepared once and kept; true when it ran.
    bool run_kept(sqlite3_stmt*& stmt, const char* sql);
    // The same, with SQLite's message when it did not run.
    Status run_kept_status(sqlite3_stmt*& stmt, const char* sql);
    // Takes back a statement whose Statement ended; finalizes it when the cache is full or
    // already holds one for the same SQL.
    void give_back(sqlite3_stmt* stmt);

    sqlite3* db_;
    // Queries built for a variable number of values have many texts; past this bound the
    // statements are finalized as before rather than kept.
    static constexpr std::size_t kMaxCachedStatements = 256;
    // Keyed by the statement's own copy of its SQL (sqlite3_sql), which lives as long as the
    // statement does, so neither a lookup nor giving a statement back copies the text.
    std::unordered_map<std::string_view, sqlite3_stmt*> cache_;
    int shared_reads_ = 0;
    bool shared_read_open_ = false;  // the open transaction is ours, begun for shared reads
    // Kept prepared: a query or an event delivery opens and ends one read transaction each.
    sqlite3_stmt* begin_read_ = nullptr;
    sqlite3_stmt* commit_read_ = nullptr;
    sqlite3_stmt* begin_write_ = nullptr;
    sqlite3_stmt* commit_write_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

// Applies the numbered migrations that the database has not seen yet, each in one transaction.
Status migrate(Database& db);

}  // namespace qv::storage
