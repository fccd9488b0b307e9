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
    Migration{2, R"sql(
        ALTER TABLE users ADD COLUMN firstname TEXT NOT NULL DEFAULT '';
        ALTER TABLE users ADD COLUMN lastname TEXT NOT NULL DEFAULT '';
        ALTER TABLE users ADD COLUMN profile_img TEXT;
        ALTER TABLE users ADD COLUMN description TEXT;
        ALTER TABLE users ADD COLUMN role TEXT;
        ALTER TABLE users ADD COLUMN language TEXT;
        ALTER TABLE users ADD COLUMN theme TEXT;
        ALTER TABLE users ADD COLUMN login TEXT NOT NULL DEFAULT 'email';
        ALTER TABLE users ADD COLUMN logged INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE users ADD COLUMN device_id TEXT;
        ALTER TABLE users ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE users ADD COLUMN rate INTEGER;
        ALTER TABLE users ADD COLUMN currency TEXT;
        ALTER TABLE users ADD COLUMN onboarding_checklist TEXT;
        ALTER TABLE users ADD COLUMN updated_at TEXT;
        ALTER TABLE teams ADD COLUMN logo TEXT;
        ALTER TABLE teams ADD COLUMN url TEXT;
        ALTER TABLE teams ADD COLUMN storage REAL NOT NULL DEFAULT 0;
        ALTER TABLE teams ADD COLUMN ambient_answers INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE teams ADD COLUMN reports_ai INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE teams ADD COLUMN meeting_assistant INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE teams ADD COLUMN brain_mention INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE teams ADD COLUMN onboarding TEXT;
        CREATE UNIQUE INDEX teams_url ON teams(url) WHERE url IS NOT NULL AND url <> 'app';
        ALTER TABLE team_members ADD COLUMN active INTEGER NOT NULL DEFAULT 1;
        UPDATE users SET verified = 1, logged = 1 WHERE password_hash IS NOT NULL;
        CREATE TABLE user_settings (
            id TEXT PRIMARY KEY,
            user_id TEXT NOT NULL REFERENCES users(id),
            name TEXT NOT NULL,
            active INTEGER NOT NULL,
            type TEXT,
            UNIQUE (user_id, name)
        );
        CREATE TABLE session_families (
            id TEXT PRIMARY KEY,
            user_id TEXT NOT NULL REFERENCES users(id),
            created_at TEXT NOT NULL,
            revoked_at TEXT
        );
        CREATE TABLE refresh_tokens (
            token_hash TEXT PRIMARY KEY,
            family_id TEXT NOT NULL REFERENCES session_families(id),
            expires_at INTEGER NOT NULL,
            used_at TEXT
        );
        CREATE TABLE account_tokens (
            token_hash TEXT PRIMARY KEY,
            user_id TEXT NOT NULL REFERENCES users(id),
            purpose TEXT NOT NULL,
            expires_at INTEGER NOT NULL,
            attempts INTEGER NOT NULL DEFAULT 0,
            used_at TEXT
        );
        CREATE INDEX account_tokens_user ON account_tokens(user_id, purpose);
        CREATE TABLE outbox (
            id TEXT PRIMARY KEY,
            recipient TEXT NOT NULL,
            subject TEXT NOT NULL,
            body TEXT NOT NULL,
            created_at TEXT NOT NULL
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
