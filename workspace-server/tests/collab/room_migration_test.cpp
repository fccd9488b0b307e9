// Rooms stored before rooms were named by kind sit under the bare record id. Upgrading moves
// each to the key of the record it belonged to, so every stored document and task description
// still loads; where a task and a document share the id, the record created first keeps it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/secrets.h"
#include "collab/room_store.h"
#include "storage/database.h"

namespace {

using qv::collab::RecordRoom;
using qv::collab::RoomKind;

// Each test gets its own database file in a randomly named directory, already at the current
// schema, so a test of an upgrade has to wind the schema back first.
class RoomMigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("qv-room-migration-" + qv::app::random_hex(6));
        std::filesystem::create_directories(dir_);
        auto db = qv::storage::Database::open(dir_ / "workspace.sqlite3");
        ASSERT_TRUE(db) << db.error();
        db_ = std::move(*db);
        ASSERT_TRUE(qv::storage::migrate(*db_));
    }
    void TearDown() override {
        // The database closes before its directory is removed, since some platforms refuse to
        // delete an open file. The error_code overload keeps a failed cleanup from throwing.
        db_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // ASSERT_TRUE returns from this helper alone: a failed script marks the test as failed, but
    // the test body carries on.
    void sql(const std::string& text) { ASSERT_TRUE(db_->exec_script(text.c_str())) << text; }
    std::string snapshot_of(const RecordRoom& room) {
        auto stored = qv::collab::load_room(*db_, room);
        EXPECT_TRUE(stored) << stored.error();
        return stored && stored->snapshot ? *stored->snapshot : std::string("<none>");
    }
    // Counts raw rows by key, without load_room, so it can look under the bare ids too. A failed
    // prepare gives -1, which matches no expected count.
    std::int64_t rows_under(const std::string& key) {
        auto q = db_->prepare("SELECT (SELECT COUNT(*) FROM collab_snapshots WHERE room = ?1) + "
                              "(SELECT COUNT(*) FROM collab_updates WHERE room = ?1)");
        EXPECT_TRUE(q && q->bind(1, key).step());
        return q ? q->integer(0) : -1;
    }

    std::filesystem::path dir_;
    std::unique_ptr<qv::storage::Database> db_;
};

TEST_F(RoomMigrationTest, StoredRoomsMoveToTheKeyOfTheRecordTheyBelongedTo) {
    // A database as it was before: no staged parts, rooms under bare ids.
    sql("DROP TABLE collab_snapshot_parts; DELETE FROM schema_migrations WHERE version = 12");
    sql("INSERT INTO teams (id, name, owner_id, created_at) VALUES ('team', 'T', 'u', 'now');"
        "INSERT INTO projects (id, team_id, name, created_at, updated_at) VALUES ('s', 'team', 'S', 'now', 'now')");
    struct Record {
        const char* table;
        const char* id;
        const char* created_at;
    };
    // Covers a lone record of either kind, a shared id with the document first, with the task
    // first, and with equal times. For doc_first the document dates from January and the task from
    // February, so the document should win the room. The timestamps share one fixed-width format,
    // so their text order is their time order.
    for (const auto& r : {Record{"tasks", "only_task", "2026-01-01T00:00:00.000Z"}, Record{"docs", "only_doc", "2026-01-01T00:00:00.000Z"},
                          Record{"docs", "doc_first", "2026-01-01T00:00:00.000Z"}, Record{"tasks", "doc_first", "2026-02-01T00:00:00.000Z"},
                          Record{"tasks", "task_first", "2026-01-01T00:00:00.000Z"}, Record{"docs", "task_first", "2026-02-01T00:00:00.000Z"},
                          Record{"tasks", "same_time", "2026-01-01T00:00:00.000Z"}, Record{"docs", "same_time", "2026-01-01T00:00:00.000Z"}}) {
        std::string table = r.table;
        sql(table == "tasks"
                ? "INSERT INTO tasks (id, project_id, name, created_at, updated_at) VALUES ('" + std::string(r.id) + "', 's', 'T', '" +
                      r.created_at + "', 'now')"
                : "INSERT INTO docs (id, team_id, project_id, title, created_at, updated_at) VALUES ('" + std::string(r.id) +
                      "', 'team', 's', 'D', '" + r.created_at + "', 'now')");
    }
    // "orphan" matches no task or document. Every room gets one snapshot and one update;
    // through_seq 0 means the snapshot does not cover the update, so loading a moved room returns
    // both.
    for (const char* room : {"only_task", "only_doc", "doc_first", "task_first", "same_time", "orphan"}) {
        sql(std::string("INSERT INTO collab_snapshots (room, state, through_seq, updated_at) VALUES ('") + room + "', CAST('" + room +
            " body' AS BLOB), 0, 'now');"
            "INSERT INTO collab_updates (room, update_data, created_at) VALUES ('" + room + "', CAST('" + room + " later' AS BLOB), 'now')");
    }

    // This second run meets filled tables and is the one under test.
    ASSERT_TRUE(qv::storage::migrate(*db_));

    EXPECT_EQ(snapshot_of({RoomKind::task, "only_task"}), "only_task body");
    EXPECT_EQ(snapshot_of({RoomKind::doc, "only_doc"}), "only_doc body");
    EXPECT_EQ(snapshot_of({RoomKind::doc, "doc_first"}), "doc_first body");
    EXPECT_EQ(snapshot_of({RoomKind::task, "doc_first"}), "<none>") << "the later task never gets the document's body";
    EXPECT_EQ(snapshot_of({RoomKind::task, "task_first"}), "task_first body");
    EXPECT_EQ(snapshot_of({RoomKind::doc, "task_first"}), "<none>");
    auto moved = qv::collab::load_room(*db_, {RoomKind::doc, "only_doc"});
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->updates.size(), 1U) << "the logged updates move with the snapshot";
    EXPECT_EQ(moved->updates[0].data, "only_doc later");
    // What cannot be told apart, or belongs to nothing, stays where it was: kept, reachable by neither.
    EXPECT_EQ(rows_under("same_time"), 2);
    // Two rows are the one snapshot plus the one update stored above, so neither was moved or
    // dropped.
    EXPECT_EQ(rows_under("orphan"), 2);
    EXPECT_EQ(snapshot_of({RoomKind::task, "same_time"}), "<none>");
    EXPECT_EQ(snapshot_of({RoomKind::doc, "same_time"}), "<none>");
    // Zero rows under the old key show that the room was moved and not copied.
    for (const char* gone : {"only_task", "only_doc", "doc_first", "task_first"}) {
        EXPECT_EQ(rows_under(gone), 0) << gone;
    }
    // Preparing the query fails if the table does not exist, so this shows that the upgrade
    // created it again; the count itself does not matter.
    auto parts = db_->prepare("SELECT COUNT(*) FROM collab_snapshot_parts");
    EXPECT_TRUE(parts && parts->step());
}

}  // namespace
