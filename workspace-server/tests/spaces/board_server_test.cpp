// States, tags and lists, and templates through the real server: ordering, the last state
// kept, tasks moved off a deleted state, deleted tags taken off tasks, live delivery to the
// space's members, and every operation refused to other teams and to non-members.
#include "spaces/spaces_fixture.h"

namespace {
using qv::testing::Browser;
using nlohmann::json;

// Adds tag creation to the shared fixture. States, spaces and raw task rows come from SpacesTest.
class BoardServerTest : public qv::testing::SpacesTest {
protected:
    // Creates a tag, or a list when `list` is true, and hands back the setTag object so tests can
    // use its id. A refusal is recorded with EXPECT because gtest's ASSERT macros work only in
    // functions that return void, so the calling test carries on after a failure here.
    json tag(Browser& b, const std::string& space_id, const std::string& name, bool list) {
        auto answer = gql(&b, "mutation T($n:String!,$p:ID!,$s:Boolean){setTag(name:$n,project:$p,isSprint:$s,color:\"#EEEBFF\"){id name isSprint deletedAt}}",
                          {{"n", name}, {"p", space_id}, {"s", list}});
        EXPECT_EQ(answer.error(), "");
        return answer.body["data"]["setTag"];
    }
};

TEST_F(BoardServerTest, StatesKeepTheirOrderAndReorderAtomically) {
    Browser alice = person("alice@example.com");
    std::string a = space(alice, "Alpha");
    std::string b = space(alice, "Beta");
    auto before = states(alice, a);
    ASSERT_EQ(before.size(), 4U);
    std::vector<std::string> ids;
    for (const auto& s : before) ids.push_back(s["id"]);

    // The two arrays pair up by index: ids[3] gets position 1 and ids[0] gets position 4, so the
    // old last state comes first and the old first state comes last. The two states in between are
    // not named in the request.
    ASSERT_EQ(gql(&alice, "mutation U($i:[ID],$p:[Int]){updateStates(ids:$i,positions:$p)}",
                  {{"i", {ids[3], ids[0]}}, {"p", {1, 4}}}).error(), "");
    auto after = states(alice, a);
    EXPECT_EQ(after[0]["id"], ids[3]);
    EXPECT_EQ(after[3]["id"], ids[0]);

    // One foreign state spoils the whole request: nothing moves.
    std::string foreign = states(alice, b)[0]["id"];
    // Alice belongs to Beta as well, so the refusal comes from mixing states of two spaces in one
    // request, not from missing membership.
    EXPECT_EQ(gql(&alice, "mutation U($i:[ID],$p:[Int]){updateStates(ids:$i,positions:$p)}",
                  {{"i", {ids[1], foreign}}, {"p", {9, 9}}}).error(), "Not allowed");
    // Compares the whole JSON, positions included. ids[1] is a valid state listed before the
    // foreign one, so writing it before checking the rest would leave it at position 9 and fail
    // here.
    EXPECT_EQ(states(alice, a), after);
    // Two ids with one position leave ids[2] without a partner, so the lengths must match.
    EXPECT_EQ(gql(&alice, "mutation U($i:[ID],$p:[Int]){updateStates(ids:$i,positions:$p)}",
                  {{"i", {ids[1], ids[2]}}, {"p", {1}}}).error(), "Each state needs one position");

    // The name is sent with a space on each side and comes back as "QA". The new state must also
    // land after ids[0], which the reorder above moved to the end.
    auto created = gql(&alice, "mutation C($p:ID){createState(project:$p,value:\" QA \"){id value position}}", {{"p", a}});
    ASSERT_EQ(created.error(), "");
    EXPECT_EQ(created.body["data"]["createState"]["value"], "QA");
    EXPECT_EQ(states(alice, a).back()["id"], created.body["data"]["createState"]["id"]);
    // A name of two spaces is empty once trimmed, so it gets the same refusal as no name at all.
    EXPECT_EQ(gql(&alice, "mutation C($p:ID){createState(project:$p,value:\"  \"){id}}", {{"p", a}}).error(),
              "State name cannot be empty");
    auto renamed = gql(&alice, "mutation U($s:ID!){updateState(state:$s,value:\"Doing\",icon:113){value icon}}", {{"s", ids[1]}});
    EXPECT_EQ(renamed.body["data"]["updateState"], (json{{"value", "Doing"}, {"icon", 113}}));
}

TEST_F(BoardServerTest, DeletedStateHandsItsTasksToTheFirstStateAndTheLastStateStays) {
    Browser alice = person("alice@example.com");
    std::string a = space(alice, "Alpha");
    auto board = states(alice, a);
    std::string first = board[0]["id"];
    std::string review = board[2]["id"];
    insert_task("task-1", a, review);
    insert_task("task-2", a, review);
    // task-3 sits in another state and is the control: deleting the review state must not touch
    // it. The rows go straight into the store, so the test does not depend on the task mutations.
    insert_task("task-3", a, board[1]["id"]);

    auto deleted = gql(&alice, "mutation D($s:ID!){deleteState(state:$s){id deletedAt}}", {{"s", review}});
    ASSERT_EQ(deleted.error(), "");
    // Deletion marks the state with a time and still returns it, while getStatesProject stops
    // listing it, which is why the count below falls from 4 to 3.
    EXPECT_FALSE(deleted.body["data"]["deleteState"]["deletedAt"].is_null());
    EXPECT_EQ(column_of("SELECT state_id FROM tasks WHERE id = ?1", "task-1"), first);
    EXPECT_EQ(column_of("SELECT state_id FROM tasks WHERE id = ?1", "task-2"), first);
    EXPECT_EQ(column_of("SELECT state_id FROM tasks WHERE id = ?1", "task-3"), board[1]["id"]);
    EXPECT_EQ(states(alice, a).size(), 3U);

    // Deleting the first state hands its tasks to the next one.
    ASSERT_EQ(gql(&alice, "mutation D($s:ID!){deleteState(state:$s){id}}", {{"s", first}}).error(), "");
    // task-1 has now moved twice: from board[2] to board[0], then to board[1], the first state
    // left after board[0] went.
    EXPECT_EQ(column_of("SELECT state_id FROM tasks WHERE id = ?1", "task-1"), board[1]["id"]);
    // board[2] and board[0] are already gone, so this leaves board[3] alone, and it takes in the
    // tasks of board[1]. The count goes 4, 3, 2, 1 over the test, and the next deletion is the one
    // refused.
    ASSERT_EQ(gql(&alice, "mutation D($s:ID!){deleteState(state:$s){id}}", {{"s", board[1]["id"]}}).error(), "");
    EXPECT_EQ(gql(&alice, "mutation D($s:ID!){deleteState(state:$s){id}}", {{"s", board[3]["id"]}}).error(),
              "A space needs at least one state");
    EXPECT_EQ(states(alice, a).size(), 1U);
    // task-3 stayed in board[1] until that state was deleted, so this shows that the last accepted
    // deletion moved its tasks too.
    EXPECT_EQ(column_of("SELECT state_id FROM tasks WHERE id = ?1", "task-3"), board[3]["id"]);
}

TEST_F(BoardServerTest, DeletedTagLeavesEveryTask) {
    Browser alice = person("alice@example.com");
    std::string a = space(alice, "Alpha");
    std::string state = states(alice, a)[0]["id"];
    json list = tag(alice, a, "Sprint 1", true);
    json label = tag(alice, a, "Bug", false);
    // A task refers to a list and to a plain tag in different places: the list in tasks.sprint_id,
    // set here, and the tag in a task_tags row, made by ediTag below. Deleting must clear both
    // kinds of reference.
    insert_task("task-1", a, state, list["id"]);
    ASSERT_EQ(gql(&alice, "mutation E($id:ID!,$t:[ID]){ediTag(id:$id,tasks:$t){id}}", {{"id", label["id"]}, {"t", {"task-1"}}}).error(), "");
    EXPECT_EQ(column_of("SELECT tag_id FROM task_tags WHERE task_id = ?1", "task-1"), label["id"]);

    // The same mutation deletes a list and a plain tag, so both go through one loop and each must
    // come back with its deletion time.
    for (const json& t : {list, label}) {
        auto deleted = gql(&alice, "mutation delTag($id:ID!){delTag(id:$id){id deletedAt}}", {{"id", t["id"]}});
        ASSERT_EQ(deleted.error(), "");
        EXPECT_FALSE(deleted.body["data"]["delTag"]["deletedAt"].is_null());
    }
    // column_of gives "<null>" for a NULL column and also when no row matches. Here it stands for
    // a cleared sprint_id; in the next check it covers a task_tags link that is gone.
    EXPECT_EQ(column_of("SELECT sprint_id FROM tasks WHERE id = ?1", "task-1"), "<null>");
    EXPECT_EQ(column_of("SELECT tag_id FROM task_tags WHERE task_id = ?1", "task-1"), "<null>");
    EXPECT_TRUE(gql(&alice, "query G($p:ID){getTags(project:$p){id}}", {{"p", a}}).body["data"]["getTags"].empty());
    // Kept for recently deleted.
    EXPECT_NE(column_of("SELECT deleted_at FROM tags WHERE id = ?1", list["id"]), "<null>");
    // A deleted tag can no longer be edited, even by a member of its space, so a rename cannot
    // bring it back.
    EXPECT_EQ(gql(&alice, "mutation E($id:ID!){ediTag(id:$id,name:\"Back\"){id}}", {{"id", list["id"]}}).error(), "Not allowed");

    EXPECT_EQ(gql(&alice, "mutation T($p:ID!){setTag(name:\" \",project:$p){id}}", {{"p", a}}).error(), "Tag name cannot be empty");
}

TEST_F(BoardServerTest, StateAndTagChangesReachTheSpacesMembersLive) {
    Browser alice = person("alice@example.com");
    Browser bob = teammate(alice, "bob@example.com");
    Browser carol = teammate(alice, "carol@example.com");
    // Bob is in the space and Carol is only in the team, so the two can be compared below. The
    // space exists before the sockets subscribe, which keeps its creation out of their events.
    std::string shared = space(alice, "Shared", {id_of(bob)});
    // subscribed() returns only after a pong that follows the subscribe message, so a change made
    // afterwards cannot slip past the subscription. Each socket holds one subscription under id
    // "s", so Bob needs two sockets to follow states and tags separately.
    auto bob_states = subscribed(bob, "subscription{subStateProject{id value project{id} deletedAt}}");
    auto bob_tags = subscribed(bob, "subscription{subTag{id name isSprint project{id}}}");
    auto carol_states = subscribed(carol, "subscription{subStateProject{id value project{id}}}");

    ASSERT_EQ(gql(&alice, "mutation C($p:ID){createState(project:$p,value:\"QA\"){id}}", {{"p", shared}}).error(), "");
    // next_event waits for a message, so the order matters: first make the change, then read.
    auto state = next_event(*bob_states)["payload"]["data"]["subStateProject"];
    EXPECT_EQ(state["value"], "QA");
    EXPECT_EQ(state["project"]["id"], shared);
    json list = tag(alice, shared, "Sprint 1", true);
    auto delivered = next_event(*bob_tags)["payload"]["data"]["subTag"];
    EXPECT_EQ(delivered["id"], list["id"]);
    EXPECT_EQ(delivered["isSprint"], true);

    // Carol is not in the space: her first event is from her own space.
    std::string own = space(carol, "Carol's");
    // Silence cannot be read from a socket, so Carol makes a change of her own. Had "QA" been sent
    // to her, it would be first in her queue instead of "Mine". Her socket was open while her
    // space was created, so its default states must not arrive as events either.
    ASSERT_EQ(gql(&carol, "mutation C($p:ID){createState(project:$p,value:\"Mine\"){id}}", {{"p", own}}).error(), "");
    EXPECT_EQ(next_event(*carol_states)["payload"]["data"]["subStateProject"]["value"], "Mine");
}

TEST_F(BoardServerTest, TemplatesAreTheTeamsAndHoldOnlyUsableItems) {
    Browser alice = person("alice@example.com");
    Browser bob = teammate(alice, "bob@example.com");
    Browser mallory = person("mallory@example.com");
    std::string a = space(alice, "Alpha");
    json list = tag(alice, a, "Sprint 1", true);
    // The task is under the list, so the template is built from a task and a list that refer to
    // each other.
    insert_task("task-1", a, states(alice, a)[0]["id"], list["id"]);

    auto saved = gql(&alice, "mutation T($t:[ID],$l:[ID]){setTemplate(name:\"Kick-off\",type:\"list\",tasks:$t,lists:$l){id name type tasks{id sprint{id} subtasks{id}} lists{id}}}",
                     {{"t", {"task-1"}}, {"l", {list["id"]}}});
    ASSERT_EQ(saved.error(), "");
    auto record = saved.body["data"]["setTemplate"];
    EXPECT_EQ(record["tasks"][0]["id"], "task-1");
    EXPECT_EQ(record["lists"][0]["id"], list["id"]);
    // Bob is not in Alpha but sees the template, because templates belong to the team. Mallory's
    // team gets an empty list and not an error.
    EXPECT_EQ(gql(&bob, "{getTemplates{id}}").body["data"]["getTemplates"].size(), 1U);
    EXPECT_TRUE(gql(&mallory, "{getTemplates{id}}").body["data"]["getTemplates"].empty());
    EXPECT_EQ(gql(&alice, "mutation E($id:ID!){ediTemplate(id:$id,name:\"  \"){id}}", {{"id", record["id"]}}).error(),
              "Template name cannot be empty");

    // Bob cannot put Alice's space items into a template: he is not in that space.
    EXPECT_EQ(gql(&bob, "mutation T($t:[ID]){setTemplate(name:\"Copy\",tasks:$t){id}}", {{"t", {"task-1"}}}).error(), "Not allowed");
    // The same Bob who could not use the space's task may delete the template: using an item needs
    // membership of its space, while the template itself needs only the team.
    ASSERT_EQ(gql(&bob, "mutation D($id:ID!){delTemplate(id:$id){id}}", {{"id", record["id"]}}).error(), "");
    EXPECT_TRUE(gql(&alice, "{getTemplates{id}}").body["data"]["getTemplates"].empty());
}

// Every operation that names a space, state, tag or template, tried by someone of another
// team and by a teammate who is not in the space.
TEST_F(BoardServerTest, OtherTeamsAndNonMembersAreRefused) {
    Browser alice = person("alice@example.com");
    Browser carol = teammate(alice, "carol@example.com");
    Browser mallory = person("mallory@example.com");
    std::string a = space(alice, "Alpha");
    std::string state = states(alice, a)[0]["id"];
    std::string other = states(alice, a)[1]["id"];
    std::string list = tag(alice, a, "Sprint", true)["id"];
    // The personal space is listed after the others, so back() picks it and front() below picks
    // Alpha.
    std::string personal = projects(alice).back()["id"];
    std::string tmpl = gql(&alice, "mutation{setTemplate(name:\"T\"){id}}").body["data"]["setTemplate"]["id"];
    insert_task("task-1", a, state);

    // `teammate_too` is false where a teammate is allowed to do the operation: changing the team's
    // templates, joining a space of the team, or adding a teammate to a new space. Carol skips
    // those cases.
    struct Case { const char* what; std::string query; json variables; bool teammate_too; };
    // All cases share one set of data with no reset in between. Each must be refused, since one
    // that got through, such as deleting the state, would change what later cases and the final
    // counts see. A new operation that takes an id of a space, state, tag or template needs a row
    // here.
    const std::vector<Case> cases = {
        {"edit the space", "mutation E($id:ID!){ediProject(id:$id,name:\"Mine\"){id}}", {{"id", a}}, true},
        {"edit the space's basics", "mutation E($id:ID!){ediProjectBasic(id:$id,color:\"#000000\"){id}}", {{"id", a}}, true},
        {"join by member list", "mutation E($id:ID!,$u:[ID]){ediProject(id:$id,users:$u){id}}", {{"id", a}, {"u", {id_of(alice)}}}, true},
        {"leave the space", "mutation D($p:ID!){delProject(project:$p){id}}", {{"p", a}}, true},
        {"place the space", "mutation P($p:ID!){updateSpacePosition(project:$p,position:1)}", {{"p", a}}, true},
        {"set a permission", "mutation S($p:ID,$u:ID){setPermission(project:$p,user:$u,permission:\"admin\"){id}}", {{"p", a}, {"u", id_of(alice)}}, true},
        {"read the states", "query Q($p:ID){getStatesProject(project:$p){id}}", {{"p", a}}, true},
        {"add a state", "mutation C($p:ID){createState(project:$p,value:\"X\"){id}}", {{"p", a}}, true},
        {"rename a state", "mutation U($s:ID!){updateState(state:$s,value:\"X\"){id}}", {{"s", state}}, true},
        {"delete a state", "mutation D($s:ID!){deleteState(state:$s){id}}", {{"s", state}}, true},
        {"reorder states", "mutation U($i:[ID],$p:[Int]){updateStates(ids:$i,positions:$p)}", {{"i", {state, other}}, {"p", {2, 1}}}, true},
        {"read the tags", "query G($p:ID){getTags(project:$p){id}}", {{"p", a}}, true},
        {"add a tag", "mutation T($p:ID!){setTag(name:\"X\",project:$p){id}}", {{"p", a}}, true},
        {"rename a list", "mutation E($id:ID!){ediTag(id:$id,name:\"X\"){id}}", {{"id", list}}, true},
        {"delete a list", "mutation delTag($id:ID!){delTag(id:$id){id}}", {{"id", list}}, true},
        {"template a space", "mutation T($s:[ID]){setTemplate(name:\"X\",spaces:$s){id}}", {{"s", {a}}}, true},
        {"template a list", "mutation T($l:[ID]){setTemplate(name:\"X\",lists:$l){id}}", {{"l", {list}}}, true},
        {"template a task", "mutation T($t:[ID]){setTemplate(name:\"X\",tasks:$t){id}}", {{"t", {"task-1"}}}, true},
        {"template someone's personal space", "mutation T($s:[ID]){setTemplate(name:\"X\",spaces:$s){id}}", {{"s", {personal}}}, true},
        {"edit the team's template", "mutation E($id:ID!){ediTemplate(id:$id,name:\"X\"){id}}", {{"id", tmpl}}, false},
        {"delete the team's template", "mutation D($id:ID!){delTemplate(id:$id){id}}", {{"id", tmpl}}, false},
        {"join a space of another team", "mutation J($p:ID!){joinProject(project:$p){id}}", {{"p", a}}, false},
        {"join someone's personal space", "mutation J($p:ID!){joinProject(project:$p){id}}", {{"p", personal}}, true},
        {"add a stranger to a new space", "mutation S($u:[ID!]){setProject(name:\"X\",users:$u){id}}", {{"u", {id_of(alice)}}}, false},
    };
    for (const auto& c : cases) {
        // The exact text matters: a validation error would also be a failure, but would not show
        // that access was checked. EXPECT lets the loop go on, and the label names the case that
        // failed.
        EXPECT_EQ(gql(&mallory, c.query, c.variables).error(), "Not allowed") << "another team: " << c.what;
        if (c.teammate_too) {
            EXPECT_EQ(gql(&carol, c.query, c.variables).error(), "Not allowed") << "teammate: " << c.what;
        }
    }
    // Nothing changed.
    EXPECT_EQ(states(alice, a).size(), 4U);
    // Only the list made during setup may remain: a count of 0 means that a deletion got through,
    // and 2 that an addition did.
    EXPECT_EQ(gql(&alice, "query G($p:ID){getTags(project:$p){id}}", {{"p", a}}).body["data"]["getTags"].size(), 1U);
    EXPECT_EQ(projects(alice).front()["name"], "Alpha");
    // Alice is still the only member, so neither joining nor editing the member list let anyone
    // in.
    EXPECT_EQ(projects(alice).front()["users"].size(), 1U);
    EXPECT_EQ(gql(&alice, "{getTemplates{name}}").body["data"]["getTemplates"][0]["name"], "T");
    // A teammate joins by the invitation link; the name shows before sign-in.
    EXPECT_EQ(gql(nullptr, "query B($id:ID!){getProjectBasic(id:$id){name}}", {{"id", a}}).body["data"]["getProjectBasic"]["name"], "Alpha");
    // The lookup that works without signing in does not give out the name of a personal space; it
    // answers as if there were none.
    EXPECT_EQ(gql(nullptr, "query B($id:ID!){getProjectBasic(id:$id){name}}", {{"id", personal}}).error(), "Space not found");
    // Carol joins only after the loop, because as a member she would no longer be refused in the
    // teammate cases.
    ASSERT_EQ(gql(&carol, "mutation J($p:ID!){joinProject(project:$p){id}}", {{"p", a}}).error(), "");
    // The states helper also expects an empty error, so this shows that Carol can now read what
    // the loop refused her.
    EXPECT_EQ(states(carol, a).size(), 4U);
}

}  // namespace
