// Who reaches a space: a member of it, whose current team is the space's team, active in that
// team, with neither the person, the team nor the space deleted. Each case breaks one fact.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "storage/store.h"
#include "tasks/space_access.h"

namespace qv::tasks {
namespace {

namespace fs = std::filesystem;

// Gives ada access to space p1 in a fresh database, then breaks that access one fact at a time and
// expects space_for_viewer to find nothing. The changes and the lookups go through the same
// connection, so a lookup sees a change that was never committed. Each change sits in a savepoint
// that is rolled back, which lets every case start from the same rows.
class SpaceAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's directory;
        // clearing it first removes what an earlier run with the same id left.
        dir_ = fs::temp_directory_path() / ("qv-space-access-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        auto store = storage::Store::open(dir_ / "w.sqlite3");
        ASSERT_TRUE(store) << store.error();
        store_ = *store;
        auto db = store_->connection();
        ASSERT_TRUE(db);
        db_ = *db;
        run("INSERT INTO teams (id, name, owner_id, created_at) VALUES ('t1', 'One', 'ada', '2026-01-01'), "
            "('t2', 'Two', 'ada', '2026-01-01')");
        run("INSERT INTO users (id, email, team_id, created_at) VALUES ('ada', 'ada@example.com', 't1', '2026-01-01')");
        run("INSERT INTO team_members (team_id, user_id, role) VALUES ('t1', 'ada', 'owner'), ('t2', 'ada', 'member')");
        run("INSERT INTO projects (id, team_id, name, created_at, updated_at) VALUES ('p1', 't1', 'Plans', '2026-01-01', "
            "'2026-01-01')");
        run("INSERT INTO project_members (project_id, user_id, joined_at) VALUES ('p1', 'ada', '2026-01-01')");
    }
    void TearDown() override {
        // Drops the fixture's hold on the store before its directory goes; db_ must not be used
        // after this.
        store_.reset();
        fs::remove_all(dir_);
    }
    // A failed ASSERT returns only from this helper, so the calling test goes on, with the failure
    // recorded beside its SQL.
    void run(const char* sql) { ASSERT_TRUE(db_->exec_script(sql)) << sql; }

    fs::path dir_;
    std::shared_ptr<storage::Store> store_;
    storage::Database* db_ = nullptr;
};

TEST_F(SpaceAccessTest, EveryFactOfAccessCounts) {
    // Access has to work on the untouched rows first, otherwise the refusals below would prove
    // nothing.
    auto space = space_for_viewer(*db_, "p1", "ada");
    ASSERT_TRUE(space);
    EXPECT_EQ(space->id, "p1");
    EXPECT_EQ(space->team_id, "t1");
    EXPECT_EQ(space->name, "Plans");
    EXPECT_EQ(current_team(*db_, "ada"), "t1");

    struct Case {
        const char* what;
        const char* change;
    };
    const Case cases[] = {
        {"not a member of the space", "DELETE FROM project_members"},
        {"switched to another team", "UPDATE users SET team_id = 't2'"},
        {"no current team", "UPDATE users SET team_id = NULL"},
        {"inactive in the team", "UPDATE team_members SET active = 0 WHERE team_id = 't1'"},
        {"no longer in the team", "DELETE FROM team_members WHERE team_id = 't1'"},
        {"the person deleted", "UPDATE users SET deleted_at = '2026-02-01'"},
        {"the team deleted", "UPDATE teams SET deleted_at = '2026-02-01' WHERE id = 't1'"},
        {"the space deleted", "UPDATE projects SET deleted_at = '2026-02-01'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run("SAVEPOINT fact");
        run(c.change);
        EXPECT_FALSE(space_for_viewer(*db_, "p1", "ada"));
        // ROLLBACK TO undoes the change but leaves the savepoint open; RELEASE ends it, so
        // savepoints do not pile up from case to case.
        run("ROLLBACK TO fact; RELEASE fact");
    }
    // Access is back after the last rollback, so no case leaked into another. The space p2 and the
    // person bob have no rows at all.
    EXPECT_TRUE(space_for_viewer(*db_, "p1", "ada"));
    EXPECT_FALSE(space_for_viewer(*db_, "p2", "ada"));
    EXPECT_FALSE(space_for_viewer(*db_, "p1", "bob"));
}

}  // namespace
}  // namespace qv::tasks
