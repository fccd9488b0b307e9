// Tasks that a state or tag deletion rewrites reach the other members' boards live: without
// the event, their boards keep the task in a column that no longer exists, or under a list
// that is gone. Each step ends with a change of a bystander task, so a missing event shows as
// the bystander arriving first instead of a read that never returns.
#include <map>

#include "app/secrets.h"
#include "spaces/spaces_fixture.h"

namespace {
using qv::testing::Browser;
using nlohmann::json;

class BoardTasksLiveTest : public qv::testing::SpacesTest {
protected:
    std::string new_task(Browser& b, json vars) {
        vars["id"] = "c" + qv::app::random_hex(12);
        auto answer = gql(&b,
                          "mutation S($id:ID,$project:ID,$stateProject:ID,$sprint:ID,$tags:[ID]){setTask(id:$id,name:\"T\","
                          "project:$project,stateProject:$stateProject,sprint:$sprint,tags:$tags){id}}",
                          vars);
        EXPECT_EQ(answer.error(), "") << vars.dump();
        return vars["id"];
    }
    void rename(Browser& b, const std::string& task_id, const std::string& name) {
        ASSERT_EQ(gql(&b, "mutation E($id:ID!,$n:String){ediTask(id:$id,name:$n){id}}", {{"id", task_id}, {"n", name}}).error(), "");
    }
    // The events up to and including the bystander's, keyed by task id.
    static std::map<std::string, json> events_until(websocket::stream<tcp::socket>& ws, const std::string& bystander) {
        std::map<std::string, json> seen;
        for (int i = 0; i < 10; ++i) {
            json task = next_event(ws)["payload"]["data"]["subTask"];
            if (!task.is_object()) break;
            seen[task["id"].get<std::string>()] = task;
            if (task["id"] == bystander) break;
        }
        return seen;
    }
};

TEST_F(BoardTasksLiveTest, TasksRewrittenByStateAndTagDeletionReachOtherMembers) {
    Browser alice = person("alice@example.com");
    Browser bob = teammate(alice, "bob@example.com");
    std::string shared = space(alice, "Shared", {id_of(bob)});
    auto board = states(alice, shared);
    std::string first = board[0]["id"], review = board[2]["id"];
    std::string list = gql(&alice, "mutation T($p:ID!){setTag(name:\"Sprint\",project:$p,isSprint:true){id}}", {{"p", shared}})
                           .body["data"]["setTag"]["id"];
    std::string label = gql(&alice, "mutation T($p:ID!){setTag(name:\"Bug\",project:$p){id}}", {{"p", shared}})
                            .body["data"]["setTag"]["id"];
    std::string listed = new_task(alice, {{"project", shared}, {"stateProject", review}, {"sprint", list}, {"tags", {label}}});
    std::string plain = new_task(alice, {{"project", shared}, {"stateProject", review}});
    std::string bystander = new_task(alice, {{"project", shared}, {"stateProject", board[1]["id"]}});

    auto bob_ws = subscribed(bob, "subscription{subTask(team:\"" + team_of(alice) +
                                      "\"){id name stateProject{id} sprint{id} tags{id}}}");

    ASSERT_EQ(gql(&alice, "mutation D($s:ID!){deleteState(state:$s){id}}", {{"s", review}}).error(), "");
    rename(alice, bystander, "after the state");
    auto moved = events_until(*bob_ws, bystander);
    ASSERT_EQ(moved.size(), 3U) << "both tasks of the deleted state, then the bystander";
    EXPECT_EQ(moved[listed]["stateProject"]["id"], first);
    EXPECT_EQ(moved[plain]["stateProject"]["id"], first);

    ASSERT_EQ(gql(&alice, "mutation D($id:ID!){delTag(id:$id){id}}", {{"id", list}}).error(), "");
    rename(alice, bystander, "after the list");
    auto unlisted = events_until(*bob_ws, bystander);
    ASSERT_EQ(unlisted.size(), 2U) << "the list's task, then the bystander";
    EXPECT_TRUE(unlisted[listed]["sprint"].is_null());
    EXPECT_EQ(unlisted[listed]["tags"].size(), 1U);

    ASSERT_EQ(gql(&alice, "mutation D($id:ID!){delTag(id:$id){id}}", {{"id", label}}).error(), "");
    rename(alice, bystander, "after the tag");
    auto untagged = events_until(*bob_ws, bystander);
    ASSERT_EQ(untagged.size(), 2U) << "the tag's task, then the bystander";
    EXPECT_TRUE(untagged[listed]["tags"].empty());

    // Handing a tag to other tasks rewrites both its old and its new tasks.
    std::string again = gql(&alice, "mutation T($p:ID!){setTag(name:\"Again\",project:$p){id}}", {{"p", shared}})
                            .body["data"]["setTag"]["id"];
    ASSERT_EQ(gql(&alice, "mutation E($id:ID!,$t:[ID]){ediTag(id:$id,tasks:$t){id}}", {{"id", again}, {"t", {plain}}}).error(), "");
    ASSERT_EQ(gql(&alice, "mutation E($id:ID!,$t:[ID]){ediTag(id:$id,tasks:$t){id}}", {{"id", again}, {"t", {listed}}}).error(), "");
    rename(alice, bystander, "after the hand-over");
    auto handed = events_until(*bob_ws, bystander);
    ASSERT_EQ(handed.size(), 3U);
    EXPECT_TRUE(handed[plain]["tags"].empty());
    ASSERT_EQ(handed[listed]["tags"].size(), 1U);
    EXPECT_EQ(handed[listed]["tags"][0]["id"], again);
}

}  // namespace
