// Recently deleted: what each viewer is shown, restoring (with live delivery) and purging, and
// that nobody reaches another team's or an expired item.
#include <chrono>
#include <set>

#include "graphql/datetime.h"
#include "trash/trash_fixture.h"

namespace qv::testing {
namespace {

// Builds spaces, tasks and lists through the fixture, deletes them, and moves `deleted_at` by SQL
// to place each deletion in time. The results are read back twice: through the GraphQL answers of
// listing, restoring and purging, and from the rows themselves, where "<null>" means not deleted
// and "<gone>" means no row. Order matters throughout: a stamp can be moved only after the delete
// has set it, and a socket has to subscribe before the restore whose event it should receive.
TEST_F(TrashTest, ListsTheDeletedItemsOfSpacesTheViewerSeesNewestFirstUntilTheyExpire) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");  // ada's team, in the shared space only
    Browser eve = person("eve@example.com");  // another team
    join(bob, team_of(ada));
    auto shared = space(team_of(ada), {id_of(ada), id_of(bob)}, {"Backlog"}, "Shared");
    auto secret = space(team_of(ada), {id_of(ada)}, {"Backlog"}, "Secret");
    auto older = task(ada, {{"project", shared.id}, {"name", "older"}});
    auto hidden = task(ada, {{"project", secret.id}, {"name", "hidden"}});
    auto expired = task(ada, {{"project", shared.id}, {"name", "expired"}});
    std::string list = tag(shared.id, true);
    for (const auto& t : {older, hidden, expired}) del_task(ada, t["id"]);
    del_list(ada, list);
    // The stamps are 3, 2 and 1 days old for the older task, the hidden task and the list, so
    // newest first gives list, hidden, older.
    sql("UPDATE tasks SET deleted_at = ?1 WHERE id = ?2", {days_ago(3), older["id"]});
    sql("UPDATE tasks SET deleted_at = ?1 WHERE id = ?2", {days_ago(2), hidden["id"]});
    // 0.01 day is 14.4 minutes, so this item is just past the 30 days that the loop below checks,
    // and it must be missing from the listing.
    sql("UPDATE tasks SET deleted_at = ?1 WHERE id = ?2", {days_ago(30.01), expired["id"]});
    sql("UPDATE tags SET deleted_at = ?1 WHERE id = ?2", {days_ago(1), list});

    auto items = deleted_items(ada);
    // Fatal on purpose: the lines below index up to items[2].
    ASSERT_EQ(items.size(), 3U) << items.dump();
    EXPECT_EQ(items[0]["id"], list);
    EXPECT_EQ(items[0]["type"], "list");
    EXPECT_EQ(items[0]["project"]["name"], "Shared");
    EXPECT_EQ(items[1]["id"], hidden["id"]);
    EXPECT_EQ(items[2]["id"], older["id"]);
    EXPECT_EQ(items[2]["type"], "task");
    EXPECT_EQ(items[2]["name"], "older");
    for (const auto& item : items) {
        auto deleted = qv::graphql::parse_iso8601(item["deletedAt"].get<std::string>());
        auto expires = qv::graphql::parse_iso8601(item["expiresAt"].get<std::string>());
        // The difference is in milliseconds. 30 * 86,400,000 is 2,592,000,000, more than a 32-bit
        // int holds, hence the LL.
        EXPECT_EQ(*expires - *deleted, 30LL * 86'400'000) << item.dump();
    }

    auto bobs = deleted_items(bob);
    ASSERT_EQ(bobs.size(), 2U) << bobs.dump();  // not the task of the space he is not in
    EXPECT_EQ(bobs[0]["id"], list);
    EXPECT_EQ(bobs[1]["id"], older["id"]);
    EXPECT_TRUE(deleted_items(eve).empty());
    // With no person behind the request the answer must be an error, not an empty list such as Eve
    // gets.
    EXPECT_EQ(gql(nullptr, "{getDeletedItems{id}}").error(), "No access token");
}

// Runs restore and purge for each forbidden combination and compares the row's stamp before and
// after, so a call that reports an error but still changes the row fails too.
TEST_F(TrashTest, NobodyRestoresOrPurgesAnItemTheyAreNotShown) {
    Browser ada = person("ada@example.com");
    Browser carol = person("carol@example.com");  // ada's team, not in ada's space
    Browser eve = person("eve@example.com");      // another team
    join(carol, team_of(ada));
    auto mine = space(team_of(ada), {id_of(ada)});
    auto eves = space(team_of(eve), {id_of(eve)});
    auto deleted = task(ada, {{"project", mine.id}});
    auto alive = task(ada, {{"project", mine.id}});
    auto expired = task(ada, {{"project", mine.id}});
    std::string eve_list = tag(eves.id, true);
    std::string expired_list = tag(mine.id, true);
    del_task(ada, deleted["id"]);
    del_task(ada, expired["id"]);
    del_list(eve, eve_list);
    del_list(ada, expired_list);
    sql("UPDATE tasks SET deleted_at = ?1 WHERE id = ?2", {days_ago(31), expired["id"]});
    sql("UPDATE tags SET deleted_at = ?1 WHERE id = ?2", {days_ago(31), expired_list});

    // `type` is what the request claims and `table` is where the row really is. They differ on
    // purpose in some cases: a task asked for as a list is still looked up in tasks afterwards.
    struct Case {
        const char* name;
        Browser* who;
        std::string id;
        const char* type;
        const char* table;
        const char* error;
    };
    // Wrong viewer, wrong kind, not deleted and expired share one message, so the answer does not
    // tell a viewer whether the id exists. Only a type outside the enumeration gets its own text.
    const Case cases[] = {
        {"another team's task", &eve, deleted["id"], "task", "tasks", "Item not found"},
        {"another team's list", &ada, eve_list, "list", "tags", "Item not found"},
        {"a space the viewer is not in", &carol, deleted["id"], "task", "tasks", "Item not found"},
        {"a task named as a list", &ada, deleted["id"], "list", "tasks", "Item not found"},
        {"a kind this server keeps none of", &ada, deleted["id"], "doc", "tasks", "Item not found"},
        {"a type outside the enumeration", &ada, deleted["id"], "banana", "tasks", "Unknown item type"},
        {"a task that is not deleted", &ada, alive["id"], "task", "tasks", "Item not found"},
        {"an expired task", &ada, expired["id"], "task", "tasks", "Item not found"},
        {"an expired list", &ada, expired_list, "list", "tags", "Item not found"},
    };
    for (const auto& c : cases) {
        // Read before either mutation: a stamp for the deleted items, "<null>" for the task that
        // is alive.
        std::string before = deleted_at(c.table, c.id);
        EXPECT_EQ(restore(*c.who, c.id, c.type).error(), c.error) << c.name;
        EXPECT_EQ(purge(*c.who, c.id, c.type).error(), c.error) << c.name;
        // Expired items were due for purging anyway; the first mutation did it.
        bool expired_case = c.id == expired["id"] || c.id == expired_list;
        // For the two expired ids the expected value is fixed instead of taken from `before`, so
        // the check does not depend on which mutation removed the row.
        EXPECT_EQ(deleted_at(c.table, c.id), expired_case ? "<gone>" : before) << c.name;
    }
    // The owner still can.
    EXPECT_EQ(restore(ada, deleted["id"], "task").error(), "");
    EXPECT_EQ(deleted_at("tasks", deleted["id"]), "<null>");
}

// Sets up two subtasks of one parent, one deleted together with it and one deleted separately, to
// show that restoring the parent undoes only its own deletion step.
TEST_F(TrashTest, RestoringATaskBringsBackSubtasksDeletedWithItAndPublishesThem) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    join(bob, team_of(ada));
    auto s = space(team_of(ada), {id_of(ada), id_of(bob)});
    auto parent = task(ada, {{"project", s.id}, {"name", "parent"}});
    auto child = task(ada, {{"project", s.id}, {"name", "child"}, {"parentTask", parent["id"]}});
    auto earlier = task(ada, {{"project", s.id}, {"name", "deleted earlier"}, {"parentTask", parent["id"]}});
    del_task(ada, earlier["id"]);
    sql("UPDATE tasks SET deleted_at = ?1 WHERE id = ?2", {days_ago(1), earlier["id"]});  // a step of its own
    // The flag takes the subtasks along, so the child is deleted in the same step as the parent.
    // The call with false further down leaves the child alive.
    del_task(ada, parent["id"], true);
    // Opened after the deletions and before the restore, so the events read below are those of the
    // restore.
    auto bob_ws = subscribe_tasks(bob, team_of(ada));

    auto answer = restore(ada, parent["id"], "task");
    ASSERT_EQ(answer.error(), "");
    auto item = answer.body["data"]["restoreDeletedItem"];
    EXPECT_EQ(item["id"], parent["id"]);
    EXPECT_TRUE(item["deletedAt"].is_null());
    EXPECT_EQ(deleted_at("tasks", parent["id"]), "<null>");
    EXPECT_EQ(deleted_at("tasks", child["id"]), "<null>");
    EXPECT_NE(deleted_at("tasks", earlier["id"]), "<null>");  // deleted on its own, stays deleted

    // A set, because parent and child may be delivered in either order. If one of them arrived
    // twice, the set would hold a single id after two reads and the comparison would fail.
    std::set<std::string> delivered;
    for (int i = 0; i < 2; ++i) {
        auto event = next_task(*bob_ws);
        EXPECT_TRUE(event["deletedAt"].is_null()) << event.dump();
        delivered.insert(event["id"].get<std::string>());
    }
    EXPECT_EQ(delivered, (std::set<std::string>{parent["id"], child["id"]}));

    // A subtask whose parent is still deleted comes back on its own, not under a deleted parent.
    del_task(ada, parent["id"], false);
    ASSERT_EQ(restore(ada, earlier["id"], "task").error(), "");
    // The link to the parent is cleared, so the restored task stands at the top level.
    EXPECT_EQ(value("SELECT parent_id FROM tasks WHERE id = ?1", earlier["id"]), "<null>");
    auto listed = ids(deleted_items(ada));
    // Only the parent is left: the earlier subtask has just been restored, and the child was not
    // deleted this time.
    EXPECT_EQ(listed, std::vector<std::string>{parent["id"]});
}

// Checks a restored list both ways: as the event pushed to another member's socket and as the
// answer to a fresh query.
TEST_F(TrashTest, RestoringAListPublishesItToTheSpacesMembers) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    join(bob, team_of(ada));
    auto s = space(team_of(ada), {id_of(ada), id_of(bob)});
    std::string list = tag(s.id, true);
    del_list(ada, list);
    // Subscribing after the delete makes the restore's event the first one this socket reads.
    auto ada_ws = subscribe_tags(ada);

    // Bob, a member of the space, restores what Ada deleted; Ada's socket hears of it.
    auto answer = restore(bob, list, "list");
    ASSERT_EQ(answer.error(), "");
    EXPECT_EQ(answer.body["data"]["restoreDeletedItem"]["type"], "list");
    beast::error_code ec;
    auto text = read(*ada_ws, ec);
    // Stops the test when nothing was read, because parsing an empty text would throw and hide the
    // socket error.
    ASSERT_FALSE(text.empty()) << ec.message();
    auto event = json::parse(text)["payload"]["data"]["subTag"];
    EXPECT_EQ(event["id"], list);
    EXPECT_TRUE(event["deletedAt"].is_null());
    auto tags = gql(&ada, "query($p:ID){getTags(project:$p){id}}", {{"p", s.id}});
    // Compares the whole result, so the list must be back in its space exactly once and with no
    // other tag beside it.
    EXPECT_EQ(ids(tags.body["data"]["getTags"]), std::vector<std::string>{list});
}

// Gives the task an assignee and a time entry before deleting it. Without those rows the zero
// counts at the end would hold even if purging left dependents behind.
TEST_F(TrashTest, PurgingRemovesTheRecordAndWhatHangsOffItForGood) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    auto t = task(ada, {{"project", s.id}, {"users", json::array({id_of(ada)})}});
    ASSERT_EQ(gql(&ada, "mutation($t:ID!){addTimeEntry(task:$t,duration:60,startTime:\"2026-01-01T00:00:00Z\",id:\"cte-1\"){id}}",
                  {{"t", t["id"]}}).error(), "");
    std::string list = tag(s.id, true);
    del_task(ada, t["id"]);
    del_list(ada, list);

    auto answer = purge(ada, t["id"], "task");
    ASSERT_EQ(answer.error(), "");
    EXPECT_EQ(answer.body["data"]["purgeDeletedItem"]["id"], t["id"]);
    ASSERT_EQ(purge(ada, list, "list").error(), "");
    EXPECT_EQ(deleted_at("tasks", t["id"]), "<gone>");
    EXPECT_EQ(deleted_at("tags", list), "<gone>");
    // The helper returns the count as text, hence "0" in quotes.
    EXPECT_EQ(value("SELECT COUNT(*) FROM time_entries WHERE task_id = ?1", t["id"]), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM task_assignees WHERE task_id = ?1", t["id"]), "0");
    EXPECT_TRUE(deleted_items(ada).empty());
    // A purged id is answered like an id that never existed, so purging cannot be undone.
    EXPECT_EQ(restore(ada, t["id"], "task").error(), "Item not found");
}

}  // namespace
}  // namespace qv::testing
