#pragma once
// A SQLite connection in WAL mode, with prepared statements as the only way to pass values.
//
// Ownership: Database owns its connection; Statement borrows it and must not outlive it.
// Threading: one Database per thread (SQLite "multi-thread" mode); do not share a connection.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace qv::storage {

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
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
    [[nodiscard]] bool is_null(int column) const;
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::string error_;
};

class Database {
public:
    static Result<std::unique_ptr<Database>> open(const std::filesystem::path& file);
    explicit Database(sqlite3* db) : db_(db) {}
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    Result<Statement> prepare(std::string_view sql);
    // For constant SQL written in this code base only (schema, pragmas); never for input.
    Status exec_script(const char* sql);
    [[nodiscard]] sqlite3* handle() const { return db_; }

private:
    sqlite3* db_;
};

// Applies the numbered migrations that the database has not seen yet, each in one transaction.
Status migrate(Database& db);

}  // namespace qv::storage
