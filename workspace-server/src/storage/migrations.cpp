/*
 * Builds and upgrades the database schema by running numbered SQL scripts from a compiled-in table
 * and recording each number in schema_migrations. migrate() reads the recorded numbers into a set
 * once, then walks the table in its written order and skips what is recorded. A script and its
 * record share one transaction, so after a failure or a crash the script is either wholly in and
 * recorded or not there at all. The first failing migration stops the walk, with those committed
 * before it kept, so a later call picks up at the failed one. Progress is held in the database
 * alone.
 */
#include <array>
#include <set>
#include <string>

#include "storage/database.h"

namespace qv::storage {
namespace {

// One entry of the table below. The scripts are string literals, so the pointers stay valid for
// the program's whole run and the table can be built at compile time.
struct Migration {
    // Stored in schema_migrations once the script has run, and from then on the sole test of
    // whether this entry is skipped; the script's text is not compared. It does not set the order,
    // which is the position in the table. If a number were used twice, a database that has it
    // would skip both entries, and on a new one recording it a second time would break the primary
    // key and roll that migration back.
    int version;
    const char* sql;
};

// Append only: a released migration is never edited, a change is a new number. Numbers are
// unique but need not be in order.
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
    // Spaces, their boards and tasks. Later migrations of these domains add
    // columns rather than edit this one.
    Migration{3, R"sql(
        CREATE TABLE projects (
            id TEXT PRIMARY KEY,
            team_id TEXT NOT NULL REFERENCES teams(id),
            name TEXT NOT NULL,
            description TEXT,
            logo TEXT,
            color TEXT,
            key TEXT,
            is_personal INTEGER NOT NULL DEFAULT 0,
            -- NULL for a working space, 'template' for a space kept by a template.
            type TEXT,
            author_id TEXT REFERENCES users(id),
            -- Last task code handed out; bumped inside the inserting transaction.
            last_code INTEGER NOT NULL DEFAULT 0,
            created_at TEXT NOT NULL,
            updated_at TEXT NOT NULL,
            deleted_at TEXT
        );
        CREATE INDEX projects_team ON projects(team_id) WHERE deleted_at IS NULL;
        -- Sidebar position and chat read marks are per member, so one user's
        -- drag never reorders another user's sidebar.
        CREATE TABLE project_members (
            project_id TEXT NOT NULL REFERENCES projects(id),
            user_id TEXT NOT NULL REFERENCES users(id),
            position REAL NOT NULL DEFAULT 0,
            is_auth INTEGER NOT NULL DEFAULT 1,
            chat_seen_at TEXT,
            joined_at TEXT NOT NULL,
            PRIMARY KEY (project_id, user_id)
        );
        CREATE INDEX project_members_user ON project_members(user_id);
        CREATE TABLE states (
            id TEXT PRIMARY KEY,
            project_id TEXT NOT NULL REFERENCES projects(id),
            value TEXT NOT NULL,
            position INTEGER NOT NULL,
            icon INTEGER,
            deleted_at TEXT
        );
        CREATE INDEX states_project ON states(project_id, position);
        -- Tags and lists (is_sprint = 1) of a space.
        CREATE TABLE tags (
            id TEXT PRIMARY KEY,
            project_id TEXT NOT NULL REFERENCES projects(id),
            name TEXT NOT NULL,
            color TEXT,
            is_sprint INTEGER NOT NULL DEFAULT 0,
            created_at TEXT NOT NULL,
            deleted_at TEXT
        );
        CREATE INDEX tags_project ON tags(project_id);
        CREATE TABLE tasks (
            id TEXT PRIMARY KEY,
            project_id TEXT NOT NULL REFERENCES projects(id),
            id_code TEXT,
            name TEXT NOT NULL DEFAULT '',
            letter TEXT,
            description TEXT,
            yjs_state BLOB,
            preview TEXT,
            color TEXT,
            logo TEXT,
            cover TEXT,
            state_id TEXT REFERENCES states(id),
            sprint_id TEXT REFERENCES tags(id),
            author_id TEXT REFERENCES users(id),
            priority INTEGER,
            deadline TEXT,
            length_minutes INTEGER,
            length_hours INTEGER,
            length_days INTEGER,
            length_weeks INTEGER,
            position_section REAL,
            position_duedate REAL,
            position_asignee REAL,
            user_position REAL,
            parent_id TEXT REFERENCES tasks(id),
            recurrent_frequency TEXT,
            recurrent_amount INTEGER,
            completed_at TEXT,
            is_template INTEGER NOT NULL DEFAULT 0,
            created_at TEXT NOT NULL,
            updated_at TEXT NOT NULL,
            deleted_at TEXT
        );
        CREATE INDEX tasks_project ON tasks(project_id, state_id, position_section) WHERE deleted_at IS NULL;
        CREATE INDEX tasks_parent ON tasks(parent_id) WHERE parent_id IS NOT NULL;
        CREATE TABLE task_assignees (
            task_id TEXT NOT NULL REFERENCES tasks(id),
            user_id TEXT NOT NULL REFERENCES users(id),
            PRIMARY KEY (task_id, user_id)
        );
        CREATE INDEX task_assignees_user ON task_assignees(user_id);
        CREATE TABLE task_followers (
            task_id TEXT NOT NULL REFERENCES tasks(id),
            user_id TEXT NOT NULL REFERENCES users(id),
            PRIMARY KEY (task_id, user_id)
        );
        CREATE TABLE task_tags (
            task_id TEXT NOT NULL REFERENCES tasks(id),
            tag_id TEXT NOT NULL REFERENCES tags(id),
            PRIMARY KEY (task_id, tag_id)
        );
        CREATE INDEX task_tags_tag ON task_tags(tag_id);
        CREATE TABLE time_entries (
            id TEXT PRIMARY KEY,
            task_id TEXT NOT NULL REFERENCES tasks(id),
            user_id TEXT NOT NULL REFERENCES users(id),
            duration INTEGER NOT NULL,
            start_time TEXT NOT NULL,
            description TEXT,
            created_at TEXT NOT NULL
        );
        CREATE INDEX time_entries_task ON time_entries(task_id);
    )sql"},
    // Templates of a team and what each holds; a member's permission in a space.
    Migration{4, R"sql(
        CREATE TABLE templates (
            id TEXT PRIMARY KEY,
            team_id TEXT NOT NULL REFERENCES teams(id),
            name TEXT NOT NULL DEFAULT '',
            type TEXT,
            author_id TEXT REFERENCES users(id),
            created_at TEXT NOT NULL,
            updated_at TEXT NOT NULL,
            deleted_at TEXT
        );
        CREATE INDEX templates_team ON templates(team_id) WHERE deleted_at IS NULL;
        -- kind is 'task', 'doc', 'list' or 'space'; position keeps the order given.
        CREATE TABLE template_items (
            template_id TEXT NOT NULL REFERENCES templates(id),
            kind TEXT NOT NULL,
            item_id TEXT NOT NULL,
            position INTEGER NOT NULL,
            PRIMARY KEY (template_id, kind, item_id)
        );
        ALTER TABLE project_members ADD COLUMN permission TEXT NOT NULL DEFAULT 'member';
    )sql"},
    // Documents (until their own domain adds columns) and the stored state of collaboration
    // rooms: an append-only log of Yjs updates per room, folded now and then into one snapshot.
    Migration{6, R"sql(
        CREATE TABLE docs (
            id TEXT PRIMARY KEY,
            team_id TEXT NOT NULL REFERENCES teams(id),
            project_id TEXT REFERENCES projects(id),
            folder_id TEXT,
            task_id TEXT REFERENCES tasks(id),
            author_id TEXT REFERENCES users(id),
            title TEXT NOT NULL DEFAULT '',
            emoji TEXT,
            cover TEXT,
            shared INTEGER NOT NULL DEFAULT 0,
            -- Block JSON (or plain text until the room first opens), derived from the room.
            description TEXT,
            preview TEXT,
            created_at TEXT NOT NULL,
            updated_at TEXT NOT NULL,
            deleted_at TEXT
        );
        CREATE INDEX docs_team ON docs(team_id, project_id) WHERE deleted_at IS NULL;
        CREATE TABLE collab_snapshots (
            room TEXT PRIMARY KEY,
            state BLOB NOT NULL,
            -- The last logged update folded into this state.
            through_seq INTEGER NOT NULL,
            updated_at TEXT NOT NULL
        );
        CREATE TABLE collab_updates (
            seq INTEGER PRIMARY KEY AUTOINCREMENT,
            room TEXT NOT NULL,
            update_data BLOB NOT NULL,
            created_at TEXT NOT NULL
        );
        CREATE INDEX collab_updates_room ON collab_updates(room, seq);
    )sql"},
    // Sign-in flows through an identity provider, each bound to the browser that began it.
    Migration{7, R"sql(
        CREATE TABLE oauth_flows (
            id TEXT PRIMARY KEY,
            provider TEXT NOT NULL,
            nonce_hash TEXT NOT NULL,
            state TEXT NOT NULL,
            expires_at INTEGER NOT NULL,
            used_at TEXT
        );
    )sql"},
    // Accounts: the invitation a sign-up carried, honoured once the address is proven; and the
    // refresh token each token replaced, with when it was replaced, so that the previous token
    // presented again moments later (another tab renewing at once) is told apart from a replay.
    Migration{8, R"sql(
        ALTER TABLE users ADD COLUMN signup_invitation TEXT;
        ALTER TABLE refresh_tokens ADD COLUMN parent_hash TEXT;
        ALTER TABLE refresh_tokens ADD COLUMN used_unix INTEGER;
    )sql"},
    // Task pages in their list order: a space's tasks and a column's tasks by position, so a
    // first page reads its rows off the index instead of sorting the whole space. A space
    // deleted when its last member left keeps who that was: nobody else may restore it.
    Migration{11, R"sql(
        CREATE INDEX tasks_space_order ON tasks(project_id, COALESCE(position_section, 1), id) WHERE deleted_at IS NULL;
        CREATE INDEX tasks_column_order ON tasks(project_id, state_id, COALESCE(position_section, 1), id) WHERE deleted_at IS NULL;
        ALTER TABLE projects ADD COLUMN deleted_by TEXT;
    )sql"},
    // Tasks: replay digests for client ids, the one next occurrence of a repeating task,
    // attached files and linked resources.
    Migration{5, R"sql(
        ALTER TABLE tasks ADD COLUMN create_digest TEXT;
        ALTER TABLE tasks ADD COLUMN recurrence_next_id TEXT;
        CREATE UNIQUE INDEX tasks_code ON tasks(project_id, id_code) WHERE id_code IS NOT NULL;
        CREATE INDEX tasks_updated ON tasks(project_id, updated_at) WHERE deleted_at IS NULL;
        CREATE INDEX task_followers_user ON task_followers(user_id);
        ALTER TABLE time_entries ADD COLUMN create_digest TEXT;
        CREATE TABLE task_files (
            task_id TEXT NOT NULL REFERENCES tasks(id),
            file_id TEXT NOT NULL,
            position INTEGER NOT NULL,
            PRIMARY KEY (task_id, file_id)
        );
        CREATE TABLE task_links (
            id TEXT PRIMARY KEY,
            task_id TEXT NOT NULL REFERENCES tasks(id),
            type TEXT NOT NULL,
            github_id TEXT,
            number INTEGER,
            title TEXT,
            url TEXT NOT NULL,
            branch TEXT,
            state TEXT,
            metadata TEXT,
            author_id TEXT REFERENCES users(id),
            created_at TEXT NOT NULL
        );
        CREATE INDEX task_links_task ON task_links(task_id);
    )sql"},
    // Chats: messages of space, task and private chats, their reactions, private conversations
    // with their participants, and per-person read marks of task chats (a space's read mark is
    // its member row's chat_seen_at, a conversation's its participant row's seen_at).
    Migration{10, R"sql(
        CREATE TABLE privats (
            id TEXT PRIMARY KEY,
            team_id TEXT NOT NULL REFERENCES teams(id),
            -- The two participants' ids in order, so one pair has one conversation per team.
            pair_key TEXT NOT NULL,
            created_at TEXT NOT NULL,
            updated_at TEXT NOT NULL
        );
        CREATE UNIQUE INDEX privats_pair ON privats(team_id, pair_key);
        CREATE TABLE privat_members (
            privat_id TEXT NOT NULL REFERENCES privats(id),
            user_id TEXT NOT NULL REFERENCES users(id),
            seen_at TEXT,
            PRIMARY KEY (privat_id, user_id)
        );
        CREATE INDEX privat_members_user ON privat_members(user_id);
        -- chat_kind is 'project', 'task' or 'privat'; chat_id the id of that record.
        CREATE TABLE messages (
            id TEXT PRIMARY KEY,
            team_id TEXT NOT NULL REFERENCES teams(id),
            chat_kind TEXT NOT NULL,
            chat_id TEXT NOT NULL,
            author_id TEXT NOT NULL REFERENCES users(id),
            type TEXT NOT NULL,
            body TEXT NOT NULL,
            entities TEXT NOT NULL DEFAULT '[]',
            file_id TEXT,
            parent_id TEXT REFERENCES messages(id),
            create_digest TEXT,
            created_at TEXT NOT NULL,
            edited_at TEXT,
            deleted_at TEXT
        );
        CREATE INDEX messages_chat ON messages(chat_kind, chat_id, created_at);
        CREATE INDEX messages_parent ON messages(parent_id) WHERE parent_id IS NOT NULL;
        CREATE TABLE reactions (
            id TEXT PRIMARY KEY,
            message_id TEXT NOT NULL REFERENCES messages(id),
            user_id TEXT NOT NULL REFERENCES users(id),
            emoji TEXT NOT NULL,
            created_at TEXT NOT NULL,
            UNIQUE (message_id, user_id, emoji)
        );
        CREATE TABLE chat_reads (
            chat_kind TEXT NOT NULL,
            chat_id TEXT NOT NULL,
            user_id TEXT NOT NULL REFERENCES users(id),
            seen_at TEXT NOT NULL,
            PRIMARY KEY (chat_kind, chat_id, user_id)
        );
    )sql"},
    // Files and folders of spaces, tasks and conversations, and the public copies made of
    // pictures (covers), which anyone may read.
    Migration{9, R"sql(
        CREATE TABLE folders (
            id TEXT PRIMARY KEY,
            team_id TEXT NOT NULL REFERENCES teams(id),
            project_id TEXT NOT NULL REFERENCES projects(id),
            parent_id TEXT REFERENCES folders(id),
            task_id TEXT,
            type TEXT NOT NULL DEFAULT 'files',
            name TEXT NOT NULL,
            level INTEGER NOT NULL DEFAULT 0,
            author_id TEXT REFERENCES users(id),
            created_at TEXT NOT NULL,
            updated_at TEXT NOT NULL,
            deleted_at TEXT
        );
        CREATE INDEX folders_project ON folders(project_id, parent_id) WHERE deleted_at IS NULL;
        CREATE TABLE files (
            id TEXT PRIMARY KEY,
            team_id TEXT NOT NULL REFERENCES teams(id),
            project_id TEXT REFERENCES projects(id),
            folder_id TEXT,
            task_id TEXT,
            privat_id TEXT,
            meetingroom_id TEXT,
            author_id TEXT REFERENCES users(id),
            name TEXT NOT NULL,
            type TEXT NOT NULL,
            size REAL NOT NULL,
            code TEXT NOT NULL,
            location TEXT NOT NULL,
            base64 TEXT,
            duration INTEGER,
            category TEXT NOT NULL,
            shared INTEGER NOT NULL DEFAULT 0,
            report TEXT,
            transcription TEXT,
            created_at TEXT NOT NULL,
            updated_at TEXT NOT NULL,
            deleted_at TEXT
        );
        CREATE INDEX files_project ON files(project_id, folder_id, created_at) WHERE deleted_at IS NULL;
        CREATE INDEX files_task ON files(task_id, created_at) WHERE deleted_at IS NULL;
        CREATE INDEX files_folder ON files(folder_id, created_at) WHERE deleted_at IS NULL;
        CREATE TABLE public_files (
            path TEXT PRIMARY KEY,
            team_id TEXT NOT NULL REFERENCES teams(id),
            author_id TEXT REFERENCES users(id),
            name TEXT NOT NULL,
            type TEXT NOT NULL,
            size INTEGER NOT NULL,
            created_at TEXT NOT NULL
        );
        CREATE INDEX public_files_team ON public_files(team_id, created_at);
    )sql"},
    // Files: stored objects whose last file record was purged, waiting to leave storage once the
    // purge has committed (a purge that rolls back must not have removed anything).
    Migration{13, R"sql(
        CREATE TABLE object_removals (
            path TEXT PRIMARY KEY,
            queued_at TEXT NOT NULL
        );
        CREATE INDEX files_location ON files(location);
    )sql"},
    // Collaboration rooms were stored under the bare record id, which a task and a document
    // could share; they are now stored as "task:<id>" or "doc:<id>". A stored room goes to the
    // kind whose record holds its id; when both do, to the record created first (the later one
    // only ever reached it through the shared id); when that cannot be told, it stays where it
    // is. Large snapshots arrive in parts, staged until the last one is in.
    Migration{12, R"sql(
        CREATE TEMP TABLE room_owners AS
            SELECT r.room AS room,
                   CASE
                       WHEN t.id IS NOT NULL AND d.id IS NULL THEN 'task:'
                       WHEN d.id IS NOT NULL AND t.id IS NULL THEN 'doc:'
                       WHEN t.created_at < d.created_at THEN 'task:'
                       WHEN d.created_at < t.created_at THEN 'doc:'
                   END AS prefix
            FROM (SELECT room FROM collab_snapshots UNION SELECT room FROM collab_updates) r
            LEFT JOIN tasks t ON t.id = r.room
            LEFT JOIN docs d ON d.id = r.room
            WHERE instr(r.room, ':') = 0;
        UPDATE collab_snapshots SET room = (SELECT prefix || room FROM temp.room_owners o WHERE o.room = collab_snapshots.room)
            WHERE room IN (SELECT room FROM temp.room_owners WHERE prefix IS NOT NULL);
        UPDATE collab_updates SET room = (SELECT prefix || room FROM temp.room_owners o WHERE o.room = collab_updates.room)
            WHERE room IN (SELECT room FROM temp.room_owners WHERE prefix IS NOT NULL);
        DROP TABLE temp.room_owners;
        CREATE TABLE collab_snapshot_parts (
            upload TEXT NOT NULL,
            idx INTEGER NOT NULL,
            room TEXT NOT NULL,
            data BLOB NOT NULL,
            created_at TEXT NOT NULL,
            PRIMARY KEY (upload, idx)
        );
        CREATE INDEX collab_snapshot_parts_room ON collab_snapshot_parts(room, created_at);
    )sql"},
};

}  // namespace

// The connection must have no explicit transaction open, because SQLite refuses a BEGIN inside
// another one. On a new database the whole table runs; on one that has it all, the call comes down
// to a CREATE that changes nothing and a SELECT, so it can be repeated. Numbers recorded in the
// database but absent from the table, say a 14, are read and then match nothing, so they neither
// cause an error nor undo anything. When a migration fails the call returns at once, and the
// entries after it have not been tried.
Status migrate(Database& db) {
    // The table has to exist before the SELECT below is prepared, since SQLite looks up table
    // names while compiling. IF NOT EXISTS lets later calls pass over it. It runs before the first
    // BEGIN and so commits by itself: it stays, empty, even when the first migration fails.
    // version is the primary key, which allows one row per number.
    if (auto s = db.exec_script("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)"); !s) {
        return s;
    }
    // Each migration is applied unless its own number is recorded: domains number theirs
    // independently, so a lower number may land after a higher one.
    std::set<std::int64_t> applied;
    // Read once, before the first migration: numbers recorded during the loop below are not added
    // to the set. That is enough while each entry has its own number, as the loop visits an entry
    // once. `current` stays alive until the function returns and only then goes back to the
    // statement cache.
    auto current = db.prepare("SELECT version FROM schema_migrations");
    if (!current) {
        return Error{current.error()};
    }
    // Stepping past the last row matters beyond collecting the numbers: a statement stopped
    // half-way would keep its read open while the scripts change the schema, and SQLite can refuse
    // to drop a table during a pending read. If shared reads are on, the first step here opens
    // their transaction; the next exec_script() ends it, so the BEGIN IMMEDIATE below is not
    // nested in it.
    while (current->step()) {
        // The set holds 64-bit integers like SQLite's own, and m.version, an int, is widened for
        // the lookup, so a recorded number is not cut down to one that matches by accident.
        applied.insert(current->integer(0));
    }
    // Runs in the order written, not by number: 1, 2, 3, 4, 6, 7, 8, 11, 5, 10, 9, 13, 12 on a new
    // database. So an entry has to stand after those whose tables it uses: 13 indexes files, which
    // 9 creates, and 12 rewrites the rooms of 6 and reads the tasks of 3. Adding new entries at
    // the end keeps this true for older databases as well, which run just the missing ones in the
    // same order.
    for (const auto& m : kMigrations) {
        // A database that has recorded 1 to 4, 6, 7, 8 and 11 skips those eight and then runs 5,
        // 10, 9, 13 and 12. Comparing with the highest recorded number, 11, would leave out 5, 9
        // and 10 for good.
        if (applied.contains(m.version)) {
            continue;
        }
        // Opened per migration, not around the loop, so a finished one is kept when a later one
        // fails. IMMEDIATE takes the write lock here, before the script reads anything; a plain
        // BEGIN would take it at the first write, which can fail if another connection has written
        // since the script's first read. While another connection holds the lock, the wait is
        // bounded by the busy timeout, 5 seconds on a connection from Database::open().
        if (auto s = db.exec_script("BEGIN IMMEDIATE"); !s) {
            return s;
        }
        // exec_script() runs the whole text, where prepare() would compile only its first
        // statement. It stops at the first error and leaves the earlier statements in the open
        // transaction. In 5, two tasks of one project with the same id_code would make the unique
        // index tasks_code fail after two columns were added to tasks; the rollback below takes
        // the columns out again. Scripts that change rows are covered alike: in 12 a room abc
        // whose task is older than its doc becomes task:abc, and with equal creation times its
        // prefix is NULL and it stays abc.
        auto s = db.exec_script(m.sql);
        // Recorded only after the script has succeeded, and still before the COMMIT, so a crash
        // between the two leaves neither. With the row in a transaction of its own, a crash in
        // between would make the next call run the script again, and a CREATE TABLE in it would
        // fail on the table already there.
        if (s) {
            // The first migration to run compiles this INSERT; `record` goes back to the cache at
            // the end of the block, so later ones reuse it, and SQLite compiles it again by itself
            // when the schema has changed in between. The stamp is made by SQLite in UTC, with %f
            // giving seconds and milliseconds. This function does not read it back: only version
            // decides what runs.
            auto record = db.prepare("INSERT INTO schema_migrations (version, applied_at) VALUES (?1, strftime('%Y-%m-%dT%H:%M:%fZ','now'))");
            // The cast picks an overload: a plain int converts equally well to std::int64_t and to
            // double, so bind(1, m.version) would be ambiguous and not compile. `s` is overwritten
            // with the outcome, so a failed prepare, a failed INSERT and a failed script all reach
            // the one check below.
            s = record ? record->bind(1, static_cast<std::int64_t>(m.version)).run() : Status{Error{record.error()}};
        }
        if (!s) {
            (void)db.exec_script("ROLLBACK");
            // s.error() is still the text of the first failure, since it was copied out of SQLite
            // before the ROLLBACK ran. The number goes in front because SQLite's own message does
            // not know of migrations. If 4 fails on a new database, 1, 2 and 3 stay committed and
            // the next call starts with 4 again.
            return Error{"migration " + std::to_string(m.version) + " failed: " + s.error()};
        }
        // Makes the script's changes and the recorded number take effect in one step. An error
        // here is passed on as SQLite words it, without the migration's number, and ends the walk,
        // so no later entry is built on one that did not commit.
        if (auto c = db.exec_script("COMMIT"); !c) {
            return c;
        }
    }
    return ok_status();
}

}  // namespace qv::storage
