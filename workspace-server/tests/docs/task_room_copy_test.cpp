// A duplicated task's description is its room's content, so the copy starts from the source
// room's stored state.
#include "collab/room_store.h"
#include "docs/docs_fixture.h"

namespace qv::testing {
namespace {

// Gives a task a room holding a snapshot and one later update, duplicates the task through
// GraphQL, then loads the copy's room straight from the store. The copy must have an id of its
// own, so finding both parts under that id shows that the stored state was carried over.
TEST_F(DocsTest, DuplicatingATaskCopiesItsRoomState) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    std::string state = qv::app::new_server_id();
    sql("INSERT INTO states (id, project_id, value, position, icon) VALUES (?1, ?2, 'Backlog', 1, 100)", {state, s});
    auto created = gql(&ada, "mutation($id:ID,$p:ID,$st:ID){setTask(id:$id,name:\"T\",project:$p,stateProject:$st){id}}",
                       {{"id", "c" + qv::app::random_hex(12)}, {"p", s}, {"st", state}});
    ASSERT_EQ(created.error(), "");
    const std::string source = created.body["data"]["setTask"]["id"];
    ASSERT_TRUE(collab::store_snapshot(*store_, {collab::RoomKind::task, source}, "snapshot-bytes", 0));
    // Appended after the snapshot, so the room holds both forms of state and the copy has to bring
    // each across.
    ASSERT_TRUE(collab::append_updates(*store_, {collab::RoomKind::task, source}, {"later-update"}));

    auto copy = gql(&ada, "mutation($t:ID!){duplicateTask(task:$t){id}}", {{"t", source}});
    ASSERT_EQ(copy.error(), "");
    const std::string id = copy.body["data"]["duplicateTask"]["id"];
    ASSERT_NE(id, source);
    auto db = store_->connection();
    auto room = collab::load_room(**db, {collab::RoomKind::task, id});
    ASSERT_TRUE(room) << room.error();
    EXPECT_EQ(room->snapshot.value_or("<none>"), "snapshot-bytes");
    // Asserted before updates[0] is read, since indexing an empty list would be undefined.
    ASSERT_EQ(room->updates.size(), 1U);
    EXPECT_EQ(room->updates[0].data, "later-update");
}

}  // namespace
}  // namespace qv::testing
