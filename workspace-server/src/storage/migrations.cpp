#include <array>
#include <string>

#include "storage/database.h"

namespace qv::storage {
namespace {

struct Migration {
    int version;
    const char* sql;
};

// Append only: a released migration is never edited, a change is a new number.
constexpr std::array kMigrations{
    Migration{1, R"sql(
        CREATE TABLE teams (
            id TEXT PRIMARY KEY,
            name TEXT NOT NULL,
            owner_id TEXT NOT NULL,
            created_at TEXT NOT NULL,
            deleted_at TEXT
        );
        CREATE TABLE users (
            id TEXT PRIMARY KEY,
            email TEXT NOT NULL UNIQUE COLLATE NOCASE,
            name TEXT NOT NULL DEFAULT '',
            password_hash TEXT,
            team_id TEXT REFERENCES teams(id),
            created_at TEXT NOT NULL,
            deleted_at TEXT
        );
        CREATE TABLE team_members (
            team_id TEXT NOT NULL REFERENCES teams(id),
            user_id TEXT NOT NULL REFERENCES users(id),
            role TEXT NOT NULL,
            PRIMARY KEY (team_id, user_id)
        );
    )sql"},
};

}  // namespace

Status migrate(Database& db) {
    if (auto s = db.exec_script("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)"); !s) {
        return s;
    }
    auto current = db.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (!current) {
        return Error{current.error()};
    }
    std::int64_t applied = current->step() ? current->integer(0) : 0;
    for (const auto& m : kMigrations) {
        if (m.version <= applied) {
            continue;
        }
        if (auto s = db.exec_script("BEGIN IMMEDIATE"); !s) {
            return s;
        }
        auto s = db.exec_script(m.sql);
        if (s) {
            auto record = db.prepare("INSERT INTO schema_migrations (version, applied_at) VALUES (?1, strftime('%Y-%m-%dT%H:%M:%fZ','now'))");
            s = record ? record->bind(1, static_cast<std::int64_t>(m.version)).run() : Status{Error{record.error()}};
        }
        if (!s) {
            (void)db.exec_script("ROLLBACK");
            return Error{"migration " + std::to_string(m.version) + " failed: " + s.error()};
        }
        if (auto c = db.exec_script("COMMIT"); !c) {
            return c;
        }
    }
    return ok_status();
}

}  // namespace qv::storage
