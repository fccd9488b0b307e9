/*
 * Runs SQL through prepared statements that are kept and reused, and groups plain reads into one
 * transaction while shared reads are on. prepare() takes a statement out of the cache, a Statement
 * binds and steps it, and its destructor hands it to give_back(), which resets it and stores it
 * again. The first step of a run passes through before_first_step(), which opens the shared
 * transaction for a read or ends it for a write. shared_reads_ counts the open scopes and
 * shared_read_open_ says whether that transaction exists; begin_immediate(), commit(), rollback()
 * and exec_script() end it before their own SQL.
 */
#include "storage/database.h"

namespace qv::storage {

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), owner_(other.owner_), error_(std::move(other.error_)) {
    // The moved-from object must lose the statement: its destructor then returns early, so the
    // statement is given back or finalized once, not twice.
    other.stmt_ = nullptr;
}

Statement::~Statement() {
    if (stmt_ == nullptr) {
        return;
    }
    if (owner_ != nullptr) {
        owner_->give_back(stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the view may die before step(). The
    // explicit length means no terminator is needed. A view whose data() is null binds NULL, not
    // an empty string.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::bind_null(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::step() {
    // A statement is not busy before its first step, after a reset or once it has run to its end,
    // so the hook runs once per execution and not once per row.
    if (owner_ != nullptr && owner_->shared_reads_ > 0 && sqlite3_stmt_busy(stmt_) == 0) {
        owner_->before_first_step(stmt_);
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        error_ = sqlite3_errmsg(db_);
    }
    return false;
}

Status Statement::run() {
    while (step()) {
    }
    if (!error_.empty()) {
        return Error{error_};
    }
    return ok_status();
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    error_.clear();
}

std::string Statement::text(int column) const {
    const auto* data = sqlite3_column_text(stmt_, column);
    // Asked for after sqlite3_column_text, which may convert the value to UTF-8 and so change its
    // byte count. NULL comes back as an empty string; is_null() tells the two apart.
    int size = sqlite3_column_bytes(stmt_, column);
    return data == nullptr ? std::string{} : std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is looked at, since SQLite can hand out a handle even when opening fails;
    // the destructor then closes it on the error returns.
    auto db = std::make_unique<Database>(raw);
    if (rc != SQLITE_OK) {
        return Error{"cannot open database " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory")};
    }
    sqlite3_busy_timeout(raw, 5000);
    // FULL syncs the write-ahead log at every commit: an answered write survives a power cut,
    // not only a crash of this process (NORMAL would lose the last commits on power loss).
    auto status = db->exec_script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    if (!status) {
        return Error{status.error()};
    }
    return db;
}

Database::~Database() {
    sqlite3_finalize(begin_read_);
    sqlite3_finalize(commit_read_);
    sqlite3_finalize(begin_write_);
    sqlite3_finalize(commit_write_);
    sqlite3_finalize(rollback_);
    for (auto& [sql, stmt] : cache_) {
        sqlite3_finalize(stmt);
    }
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
    }
}

Result<Statement> Database::prepare(std::string_view sql) {
    if (auto cached = cache_.find(sql); cached != cache_.end()) {
        sqlite3_stmt* stmt = cached->second;
        // Taken out while in use, so a nested prepare of the same SQL compiles a second statement
        // instead of disturbing this one's rows.
        cache_.erase(cached);
        return Statement(db_, stmt, this);
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        return Error{std::string("cannot prepare statement: ") + sqlite3_errmsg(db_)};
    }
    return Statement(db_, stmt, this);
}

void Database::give_back(sqlite3_stmt* stmt) {
    // A statement left mid-way would keep its read transaction open: reset before keeping it.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (cache_.size() >= kMaxCachedStatements) {
        sqlite3_finalize(stmt);
        return;
    }
    // Two statements with one SQL text can be alive at once; the first one back is kept and the
    // second is finalized here.
    if (!cache_.try_emplace(std::string_view(sqlite3_sql(stmt)), stmt).second) {
        sqlite3_finalize(stmt);
    }
}

void Database::before_first_step(sqlite3_stmt* stmt) {
    if (sqlite3_stmt_readonly(stmt) == 0) {
        end_shared_read_transaction();
        return;
    }
    // Inside someone's explicit transaction (a write, a savepoint) reads belong to it.
    if (!shared_read_open_ && sqlite3_get_autocommit(db_) != 0) {
        // Without it the read runs in its own implicit transaction, as it would anyway.
        shared_read_open_ = run_kept(begin_read_, "BEGIN DEFERRED");
    }
}

bool Database::run_kept(sqlite3_stmt*& stmt, const char* sql) { return static_cast<bool>(run_kept_status(stmt, sql)); }

Status Database::run_kept_status(sqlite3_stmt*& stmt, const char* sql) {
    if (stmt == nullptr &&
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        return Error{std::string("cannot prepare statement: ") + sqlite3_errmsg(db_)};
    }
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(stmt);
        return ok_status();
    }
    // Copied before the reset, which can replace the connection's error message.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    return Error{std::move(message)};
}

Status Database::begin_immediate() {
    end_shared_read_transaction();
    return run_kept_status(begin_write_, "BEGIN IMMEDIATE");
}

Status Database::commit() {
    end_shared_read_transaction();
    return run_kept_status(commit_write_, "COMMIT");
}

void Database::rollback() {
    end_shared_read_transaction();
    // SQLite rolls back by itself on some errors, such as a full disk; a ROLLBACK with no
    // transaction open would only fail.
    if (sqlite3_get_autocommit(db_) == 0) {
        (void)run_kept_status(rollback_, "ROLLBACK");
    }
}

void Database::end_shared_read_transaction() {
    if (!shared_read_open_) {
        return;
    }
    shared_read_open_ = false;
    if (sqlite3_get_autocommit(db_) != 0) {
        return;  // already ended by its own statement
    }
    // Nothing was written in it, so ending it cannot lose work; a failed COMMIT is rolled back
    // so that the connection never keeps a stale snapshot.
    if (!run_kept(commit_read_, "COMMIT")) {
        (void)sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Database::end_shared_reads() {
    // With two nested scopes the count goes 2, 1, 0 and only the last end closes the transaction;
    // an end with the count at 0 is ignored.
    if (shared_reads_ > 0 && --shared_reads_ == 0) {
        end_shared_read_transaction();
    }
}

Status Database::exec_script(const char* sql) {
    end_shared_read_transaction();
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        return Error{text};
    }
    return ok_status();
}

}  // namespace qv::storage
