/*
 * Exercises the storage layer against real SQLite files and folders: migrations, bound and reused
 * statements, per-thread connections, transactions and shared read snapshots, then generated
 * secrets, the demo account, task query plans and durable file writes. Each test takes a folder
 * from fresh_dir, opens a Database or a Store in it and removes the folder at the end. Tests on a
 * bare Database run migrate themselves when they need the schema, while those on a Store use its
 * tables straight after open. Several look beneath the wrapper through the raw SQLite handle, to
 * see open statements, the transaction state or the SQL that ran.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "app/demo_workspace.h"
#include "app/secrets.h"
#include "storage/database.h"
#include "storage/durable_file.h"
#include "storage/store.h"
#include "tasks/task_query.h"

#include <thread>

namespace fs = std::filesystem;

namespace {

// The process id keeps test programs running side by side apart; within one program only the name
// does, so two folders in use at once need different names. Whatever an earlier run left under the
// same name is deleted first, since a failed ASSERT returns before a test's own clean-up.
fs::path fresh_dir(const char* name) {
    auto dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(Migrations, ApplyOnceAndSurviveReopening) {
    auto dir = fresh_dir("qv-migrate");
    auto applied = [](qv::storage::Database& db) {
        auto count = db.prepare("SELECT COUNT(*), MAX(version) FROM schema_migrations");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return a pair.
        EXPECT_TRUE(count && count->step());
        return std::pair{count->integer(0), count->integer(1)};
    };
    std::pair<std::int64_t, std::int64_t> first;
    {
        // This connection lives only in the inner block, so the second open below starts from the
        // file alone and not from anything the first connection still holds.
        auto db = qv::storage::Database::open(dir / "w.sqlite3");
        ASSERT_TRUE(db) << db.error();
        ASSERT_TRUE(qv::storage::migrate(**db));
        auto mode = (*db)->prepare("PRAGMA journal_mode");
        ASSERT_TRUE(mode && mode->step());
        EXPECT_EQ(mode->text(0), "wal");
        first = applied(**db);
        // Count and highest version agree when the versions run from 1 without a gap or a repeat:
        // 1, 2, 4 would give 3 and 4, and 1, 2, 2 would give 3 and 2.
        EXPECT_EQ(first.first, first.second) << "every numbered migration applied, each once";
    }
    auto db = qv::storage::Database::open(dir / "w.sqlite3");
    ASSERT_TRUE(db);
    auto again = qv::storage::migrate(**db);
    EXPECT_TRUE(again) << again.error();
    EXPECT_EQ(applied(**db), first) << "reopening applies nothing again";
    fs::remove_all(dir);
}

TEST(Statements, ValuesAreBoundNeverSpliced) {
    auto dir = fresh_dir("qv-bind");
    auto db = qv::storage::Database::open(dir / "w.sqlite3");
    ASSERT_TRUE(db && qv::storage::migrate(**db));
    // Pasted into the INSERT, this text would close the string literal and the VALUES list, and
    // then drop a table. Bound, it has to come back from the SELECT unchanged, and the users table
    // must still be there to count.
    const std::string hostile = "x'); DROP TABLE users; --";
    auto insert = (*db)->prepare("INSERT INTO teams (id, name, owner_id, created_at) VALUES ('t1', ?1, 'u', 'now')");
    ASSERT_TRUE(insert);
    ASSERT_TRUE(insert->bind(1, hostile).run());
    auto read = (*db)->prepare("SELECT name FROM teams WHERE id = 't1'");
    ASSERT_TRUE(read && read->step());
    EXPECT_EQ(read->text(0), hostile);
    auto users = (*db)->prepare("SELECT COUNT(*) FROM users");
    EXPECT_TRUE(users && users->step());
    fs::remove_all(dir);
}

// Statements are kept per connection and handed out again: one given back mid-way must hold no
// read transaction and carry none of its old values, and two users of the same SQL at once
// must not share one statement.
TEST(Statements, KeptStatementsComeBackResetUnboundAndUnshared) {
    auto dir = fresh_dir("qv-stmt-cache");
    auto db = qv::storage::Database::open(dir / "w.sqlite3");
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->exec_script("CREATE TABLE n (x INTEGER); INSERT INTO n VALUES (1), (2), (3);"));
    const std::string sql = "SELECT x FROM n WHERE x >= ?1 ORDER BY x";
    sqlite3* raw = (*db)->handle();
    // Walks every statement SQLite holds for this connection, in use or merely kept, and fails if
    // one is still mid-run. The schema is created with exec_script and no migration runs, so the
    // only statement left to count is the one under test.
    auto open_statements = [&] {
        int count = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(raw, nullptr); s != nullptr; s = sqlite3_next_stmt(raw, s)) {
            EXPECT_EQ(sqlite3_stmt_busy(s), 0) << "a kept statement still holds its read";
            ++count;
        }
        return count;
    };
    {
        auto q = (*db)->prepare(sql);
        ASSERT_TRUE(q);
        // With ?1 = 2 the rows are 2 and 3. Stepping once leaves 3 unread, so without a reset when
        // q goes out of scope the statement would stay busy and hold its read.
        ASSERT_TRUE(q->bind(1, std::int64_t{2}).step());  // left after the first row
    }
    EXPECT_EQ(open_statements(), 1) << "the statement is kept for the next use";
    {
        auto q = (*db)->prepare(sql);
        ASSERT_TRUE(q);
        // A comparison with NULL is true for no row. Had the earlier value 2 stayed bound, this
        // step would have returned a row.
        EXPECT_FALSE(q->step()) << "?1 is NULL again, so no row matches";
    }
    {
        auto a = (*db)->prepare(sql);
        ASSERT_TRUE(a && a->bind(1, std::int64_t{1}).step());
        // a is still on its first row when b asks for the same SQL. If both shared one statement,
        // binding 3 here would pull a away from row 1, and its next step could not give 2.
        auto b = (*db)->prepare(sql);
        ASSERT_TRUE(b && b->bind(1, std::int64_t{3}).step());
        EXPECT_EQ(b->integer(0), 3);
        EXPECT_EQ(a->integer(0), 1);
        ASSERT_TRUE(a->step());
        EXPECT_EQ(a->integer(0), 2) << "the first user's rows go on where they were";
    }
    // Two statements were live in the block, yet only one is kept for this SQL once both are given
    // back.
    EXPECT_EQ(open_statements(), 1);
    // Destroys the Database before its folder goes; the raw handle and the lambda that captures it
    // must not be used after this.
    db->reset();
    fs::remove_all(dir);
}

TEST(Secrets, GeneratedOncePrivateAndStable) {
    auto dir = fresh_dir("qv-secrets");
    auto first = qv::app::load_or_create_secrets(dir);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->session_key.size(), 64u);
    EXPECT_NE(first->session_key, first->storage_signing_key);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "secrets" / "session-key").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode, leaving just the permissions: read and write
    // for the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto second = qv::app::load_or_create_secrets(dir);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->session_key, second->session_key);

    // Another data folder gets other secrets: nothing is built in.
    auto other = fresh_dir("qv-secrets-other");
    auto third = qv::app::load_or_create_secrets(other);
    ASSERT_TRUE(third);
    EXPECT_NE(first->session_key, third->session_key);

    // A key file that exists but has the wrong length has to be an error. Quietly generating a new
    // key in its place would make this expectation fail.
    std::ofstream(dir / "secrets" / "session-key", std::ios::trunc) << "short\n";
    EXPECT_FALSE(qv::app::load_or_create_secrets(dir));
    fs::remove_all(dir);
    fs::remove_all(other);
}

TEST(DemoWorkspace, CreatedOnceWithAVerifiableGeneratedPassword) {
    auto dir = fresh_dir("qv-demo");
    // sodium_init returns 0 the first time, 1 when the library is already set up and -1 on
    // failure, so an earlier call in the same program is fine.
    ASSERT_GE(sodium_init(), 0);
    auto db = qv::storage::Database::open(dir / "w.sqlite3");
    ASSERT_TRUE(db && qv::storage::migrate(**db));
    auto created = qv::app::seed_demo_workspace(**db);
    ASSERT_TRUE(created) << created.error();
    // Two layers to unwrap: the outer result says whether seeding worked, the optional inside
    // whether an account was created by this call. The second seeding below succeeds with an empty
    // optional.
    ASSERT_TRUE(created->has_value());
    const auto& creds = **created;
    EXPECT_GE(creds.password.size(), 16u);

    auto row = (*db)->prepare("SELECT password_hash, team_id FROM users WHERE email = ?1");
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->bind(1, creds.email).step());
    std::string hash = row->text(0);
    EXPECT_EQ(hash.find(creds.password), std::string::npos);
    // rfind with position 0 can match only at the start, so this is a prefix test: the stored text
    // must name its own algorithm. That is what lets the verify call work from the hash alone,
    // with no separate salt or parameters.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    // The verify call returns 0 for a match and nonzero otherwise, so the right password expects 0
    // and the wrong one anything else.
    EXPECT_EQ(crypto_pwhash_str_verify(hash.c_str(), creds.password.c_str(), creds.password.size()), 0);
    EXPECT_NE(crypto_pwhash_str_verify(hash.c_str(), "wrong", 5), 0);
    EXPECT_FALSE(row->is_null(1));

    auto again = qv::app::seed_demo_workspace(**db);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->has_value());
    fs::remove_all(dir);
}

TEST(Store, EachThreadHasItsOwnConnectionAndTransactionsRollBack) {
    auto dir = fresh_dir("qv-store");
    auto store = qv::storage::Store::open(dir / "w.sqlite3");
    ASSERT_TRUE(store) << store.error();
    auto mine = (*store)->connection();
    ASSERT_TRUE(mine);
    // Filled in by the thread below and read only after join, so the two threads never touch it at
    // the same time. Only the address is compared; the connection belongs to the other thread and
    // is not used here.
    qv::storage::Database* other = nullptr;
    std::thread([&] {
        auto theirs = (*store)->connection();
        ASSERT_TRUE(theirs);
        other = *theirs;
    }).join();
    EXPECT_NE(*mine, other);
    EXPECT_EQ(*(*store)->connection(), *mine) << "a thread keeps its connection";

    // The insert succeeds and the work then returns an error, so the rollback has a real row to
    // undo. The count below would be 1 if the transaction committed whatever the work returned.
    auto failed = (*store)->transaction([](qv::storage::Database& db) -> qv::Status {
        auto insert = db.prepare("INSERT INTO teams (id, name, owner_id, created_at) VALUES ('t', 'n', 'u', 'now')");
        if (!insert || !insert->run()) return qv::Error{"insert failed"};
        return qv::Error{"a later step failed"};
    });
    EXPECT_FALSE(failed);
    auto count = (*mine)->prepare("SELECT COUNT(*) FROM teams");
    ASSERT_TRUE(count && count->step());
    EXPECT_EQ(count->integer(0), 0) << "nothing of a failed transaction stays";
    fs::remove_all(dir);
}

namespace {

// Returns -1 when the statement cannot be prepared, a value no real count can equal, so a caller's
// comparison fails too instead of passing by chance.
std::int64_t count_teams(qv::storage::Database& db) {
    auto count = db.prepare("SELECT COUNT(*) FROM teams");
    EXPECT_TRUE(count && count->step());
    return count ? count->integer(0) : -1;
}

// Runs on whichever connection it is given, so the caller decides whether the row is part of a
// transaction or commits by itself. The id is the only value that differs between rows.
qv::Status insert_team(qv::storage::Database& db, const char* id) {
    auto insert = db.prepare("INSERT INTO teams (id, name, owner_id, created_at) VALUES (?, 'n', 'u', 'now')");
    if (!insert) return qv::Error{insert.error()};
    insert->bind(1, std::string_view(id));
    return insert->run();
}

}  // namespace

TEST(Store, ATransactionWhoseWorkThrowsRollsBackAndTheConnectionWritesOn) {
    auto dir = fresh_dir("qv-store-throw");
    auto store = qv::storage::Store::open(dir / "w.sqlite3");
    ASSERT_TRUE(store) << store.error();
    // The row is inserted before the throw, so there is something to roll back, and the exception
    // has to reach the caller with its type intact instead of turning into an error status.
    EXPECT_THROW((*store)->transaction([](qv::storage::Database& db) -> qv::Status {
        EXPECT_TRUE(insert_team(db, "lost"));
        throw std::runtime_error("the work failed halfway");
    }),
                 std::runtime_error);
    auto mine = (*store)->connection();
    ASSERT_TRUE(mine);
    // Autocommit is nonzero only while no transaction is open. Were one left behind, the next
    // transaction on this thread's connection could not begin, as SQLite does not nest BEGIN.
    EXPECT_NE(sqlite3_get_autocommit((*mine)->handle()), 0) << "no transaction is left open";
    EXPECT_EQ(count_teams(**mine), 0) << "nothing of the thrown work stays";
    auto next = (*store)->transaction([](qv::storage::Database& db) { return insert_team(db, "kept"); });
    EXPECT_TRUE(next) << next.error();
    EXPECT_EQ(count_teams(**mine), 1);
    fs::remove_all(dir);
}

// A query's reads share one snapshot; writes in the middle still commit at once, on a fresh
// snapshot, and leave no transaction open behind them.
TEST(Store, SharedReadsHoldOneSnapshotAndLetWritesThrough) {
    auto dir = fresh_dir("qv-shared-reads");
    auto store = qv::storage::Store::open(dir / "w.sqlite3");
    ASSERT_TRUE(store) << store.error();
    auto mine = (*store)->connection();
    ASSERT_TRUE(mine);
    // A second connection outside the store plays the other writer: the query scope of the store
    // does not cover it, so its inserts commit at once and its counts show what others can see.
    auto other = qv::storage::Database::open(dir / "w.sqlite3");
    ASSERT_TRUE(other) << other.error();
    qv::graphql::QueryScope& scope = **store;

    scope.enter();
    // This first read is what fixes the snapshot. Row a is committed after it, so the next count
    // through the same connection must still be 0.
    EXPECT_EQ(count_teams(**mine), 0);
    ASSERT_TRUE(insert_team(**other, "a"));
    EXPECT_EQ(count_teams(**mine), 0) << "the second read sees the first read's snapshot";

    // Upgrading that stale snapshot to write would fail (SQLITE_BUSY_SNAPSHOT): the write must
    // run on its own, and be visible to others before the query ends.
    auto plain_write = insert_team(**mine, "b");
    EXPECT_TRUE(plain_write) << plain_write.error();
    EXPECT_EQ(count_teams(**other), 2);
    EXPECT_EQ(count_teams(**mine), 2) << "a read after a write takes a new snapshot";

    // The count just above took a new snapshot, and committing c from outside makes it stale
    // again. The transaction for d therefore meets the same obstacle as the plain write of b did,
    // and the total becomes a, b, c and d.
    ASSERT_TRUE(insert_team(**other, "c"));
    auto written = (*store)->transaction([](qv::storage::Database& db) { return insert_team(db, "d"); });
    EXPECT_TRUE(written) << written.error();
    EXPECT_EQ(count_teams(**other), 4);
    scope.leave();
    EXPECT_NE(sqlite3_get_autocommit((*mine)->handle()), 0) << "no transaction outlives the query";

    ASSERT_TRUE(insert_team(**other, "e"));
    EXPECT_EQ(count_teams(**mine), 5) << "outside a query every read is current";
    fs::remove_all(dir);
}

namespace {

// The SQL, with its values, of every statement the connection starts while alive.
class StatementLog {
public:
    // SQLite keeps one trace callback per connection, so a second log on the same handle would
    // replace this one. The callback holds the address of this object, which is why the class
    // cannot be copied and why the destructor takes the callback off again. The connection must
    // outlive the log.
    explicit StatementLog(sqlite3* db) : db_(db) { sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::record, this); }
    ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;
    std::vector<std::string> sql;

private:
    static int record(unsigned, void* self, void* stmt, void*) {
        // The expanded text has the bound values written in place of the parameters, so it can be
        // prepared again by itself. It is null when SQLite runs out of memory or the text exceeds
        // its length limit; otherwise the caller owns it and must release it with sqlite3_free,
        // which accepts null.
        char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        if (text != nullptr) static_cast<StatementLog*>(self)->sql.emplace_back(text);
        sqlite3_free(text);
        return 0;
    }
    sqlite3* db_;
};

// Each row of EXPLAIN QUERY PLAN describes one step, with the readable text in column 3, counted
// from 0. The SQL must already hold its values, as nothing is bound here.
std::vector<std::string> query_plan(qv::storage::Database& db, const std::string& sql) {
    std::vector<std::string> steps;
    auto plan = db.prepare("EXPLAIN QUERY PLAN " + sql);
    EXPECT_TRUE(plan) << plan.error();
    if (!plan) return steps;
    while (plan->step()) steps.push_back(plan->text(3));
    return steps;
}

}  // namespace

// A board column or a list's first page must come off an index in list order: sorting the
// whole space for 50 rows made every first page cost as much as reading all of them.
TEST(TaskPages, FirstPagesInListOrderAreReadOffAnIndex) {
    auto dir = fresh_dir("qv-task-plan");
    auto store = qv::storage::Store::open(dir / "w.sqlite3");
    ASSERT_TRUE(store) << store.error();
    auto db = (*store)->connection();
    ASSERT_TRUE(db);
    struct Case {
        const char* name;
        std::optional<std::string> state;
        std::optional<std::string> sort;
        std::optional<std::string> direction;
    };
    const Case cases[] = {
        {"a list: the whole space", std::nullopt, std::nullopt, std::nullopt},
        {"a board column: one state", std::string("s1"), std::nullopt, std::nullopt},
        {"the default sort named", std::string("s1"), std::string("default"), std::string("asc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::tasks::TaskFilter filter;
        filter.projects = {"p1"};
        filter.state = c.state;
        filter.sort = c.sort;
        filter.sort_direction = c.direction;
        filter.first = 50;
        // Created after the filter and just before the query, so it records what find_tasks runs
        // and nothing earlier. Exactly one statement is expected: the plan checked below is then
        // the plan of the whole page.
        StatementLog log((*db)->handle());
        ASSERT_TRUE(qv::tasks::find_tasks(**db, filter));
        ASSERT_EQ(log.sql.size(), 1u);
        auto plan = query_plan(**db, log.sql.front());
        ASSERT_FALSE(plan.empty());
        // SQLite reports a separate sort as "USE TEMP B-TREE FOR ORDER BY" and a walk through a
        // whole table or index as a step starting with "SCAN". Neither may appear, so every step
        // has to narrow its rows by a key, which shows up as "SEARCH".
        for (const auto& step : plan) {
            EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << step;
            EXPECT_NE(step.rfind("SCAN", 0), 0u) << step;
        }
    }
    fs::remove_all(dir);
}

TEST(DurableFiles, WrittenWholeOwnerOnlyAndReplacedOrKeptAsAsked) {
    auto dir = fresh_dir("qv-durable");
    // Whatever the umask the process runs with, written files and made folders are owner-only.
    mode_t old = ::umask(0);
    // Neither data nor outbox exists yet, so make_private_folder has to create the missing parent
    // as well. With the umask at 0 no permission bits are stripped, and the modes checked below
    // come from the storage code alone.
    auto folder = dir / "data" / "outbox";
    ASSERT_TRUE(qv::storage::make_private_folder(folder));
    auto written = qv::storage::write_file_durably(folder / "a.eml", "first");
    ::umask(old);
    ASSERT_TRUE(written) << written.error();
    auto mode_of = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(folder / "a.eml"), 0600u);
    // An existing, wider folder is narrowed.
    fs::permissions(dir / "data", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    // The folder was just widened to 0755. Success for a folder that already exists is not enough;
    // its mode has to come back to 0700.
    ASSERT_TRUE(qv::storage::make_private_folder(dir / "data"));
    EXPECT_EQ(mode_of(dir / "data"), 0700u);

    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(qv::storage::write_file_durably(folder / "a.eml", "second"));
    EXPECT_EQ(read(folder / "a.eml"), "second");
    // Without the third argument an existing file is replaced, as just seen. With refuse the call
    // fails with exactly "exists", which a caller can tell from other errors, and the old content
    // stays.
    auto refused = qv::storage::write_file_durably(folder / "a.eml", "third", qv::storage::Existing::refuse);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "exists");
    EXPECT_EQ(read(folder / "a.eml"), "second");
    // No temporary file is left behind, written or refused.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // A folder that does not exist is an error, not a file somewhere else.
    EXPECT_FALSE(qv::storage::write_file_durably(dir / "missing" / "x", "y"));
    fs::remove_all(dir);
}

TEST(DurableFiles, CommitsAreSyncedFullyAndTheDatabaseIsOwnerOnly) {
    auto dir = fresh_dir("qv-sync");
    auto store = qv::storage::Store::open(dir / "workspace.sqlite3");
    ASSERT_TRUE(store) << store.error();
    auto db = (*store)->connection();
    ASSERT_TRUE(db);
    // SQLite does not store this setting in the database file; each connection has its own. It has
    // to be read through the connection the store hands out, as a separately opened one would say
    // nothing about it.
    auto q = (*db)->prepare("PRAGMA synchronous");
    ASSERT_TRUE(q && q->step());
    EXPECT_EQ(q->integer(0), 2);  // FULL: the log is synced at every commit
    // A database an older server left readable by others is narrowed when opened.
    auto other = dir / "old.sqlite3";
    {
        // Only here to create the file; the store closes at the end of the block, so the wider
        // 0644 mode is set on a database nobody has open.
        auto first = qv::storage::Store::open(other);
        ASSERT_TRUE(first);
    }
    fs::permissions(other, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // The store is a temporary and is gone after this statement. The narrowed mode is a property
    // of the file, so the stat below still sees it.
    ASSERT_TRUE(qv::storage::Store::open(other));
    struct stat st {};
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove_all(dir);
}
