// Room state kept for duplicated and purged documents: a copy loads as the source does and
// stays apart from it afterwards; a purge leaves nothing of the room.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/secrets.h"
#include "collab/room_store.h"

namespace {

using qv::collab::RecordRoom;
using qv::collab::RoomKind;
using qv::collab::StoredRoom;

RecordRoom doc(const std::string& id) { return {RoomKind::doc, id}; }

class RoomStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("qv-rooms-" + qv::app::random_hex(6));
        std::filesystem::create_directories(dir_);
        auto store = qv::storage::Store::open(dir_ / "workspace.sqlite3");
        ASSERT_TRUE(store) << store.error();
        store_ = *store;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A failed load records a failure and returns an empty room, so a test that expects emptiness
    // cannot pass because of an error. The first dereference of db unwraps the result, the second
    // reaches the connection.
    StoredRoom load(const RecordRoom& room) {
        auto db = store_->connection();
        auto stored = qv::collab::load_room(**db, room);
        EXPECT_TRUE(stored) << stored.error();
        return stored ? *stored : StoredRoom{};
    }
    // Keeps the order in which load_room returned the updates, so comparisons check order as well
    // as content.
    static std::vector<std::string> updates_of(const StoredRoom& room) {
        std::vector<std::string> out;
        for (const auto& u : room.updates) out.push_back(u.data);
        return out;
    }

    std::filesystem::path dir_;
    std::shared_ptr<qv::storage::Store> store_;
};

TEST_F(RoomStoreTest, CopyLoadsAsTheSourceAndStaysApart) {
    // The value returned for "a" and "b" marks how far the snapshot reaches. Both are then covered
    // by "snap", and "c", appended later, is the one update a load still returns.
    auto first = qv::collab::append_updates(*store_, doc("src"), {"a", "b"});
    ASSERT_TRUE(first);
    ASSERT_TRUE(qv::collab::store_snapshot(*store_, doc("src"), "snap", *first));
    ASSERT_TRUE(qv::collab::append_updates(*store_, doc("src"), {"c"}));

    ASSERT_TRUE(qv::collab::copy_room(*store_, doc("src"), doc("dup")));
    auto copy = load(doc("dup"));
    EXPECT_EQ(copy.snapshot, std::optional<std::string>("snap"));
    EXPECT_EQ(updates_of(copy), std::vector<std::string>{"c"});

    // Writing to the copy after the copying shows that the two rooms share no rows: the source
    // still has just "c".
    ASSERT_TRUE(qv::collab::append_updates(*store_, doc("dup"), {"only in the copy"}));
    EXPECT_EQ(updates_of(load(doc("src"))), std::vector<std::string>{"c"});
    EXPECT_EQ(updates_of(load(doc("dup"))), (std::vector<std::string>{"c", "only in the copy"}));

    // Copying a room that has no stored state succeeds and leaves the target empty.
    ASSERT_TRUE(qv::collab::copy_room(*store_, doc("nothing"), doc("dup2")));
    EXPECT_TRUE(load(doc("dup2")).empty());
}

TEST_F(RoomStoreTest, DeleteLeavesNothingOfTheRoomOnly) {
    // The room gets both a seed and a logged update, so the delete has two kinds of state to
    // clear. "kept" guards against a delete that reaches beyond its own room.
    ASSERT_TRUE(qv::collab::seed_room(*store_, doc("gone"), "seed"));
    ASSERT_TRUE(qv::collab::append_updates(*store_, doc("gone"), {"x"}));
    ASSERT_TRUE(qv::collab::append_updates(*store_, doc("kept"), {"y"}));
    ASSERT_TRUE(qv::collab::delete_room(*store_, doc("gone")));
    EXPECT_TRUE(load(doc("gone")).empty());
    EXPECT_EQ(updates_of(load(doc("kept"))), std::vector<std::string>{"y"});
}

}  // namespace
