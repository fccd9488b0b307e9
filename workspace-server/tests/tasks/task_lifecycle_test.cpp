// Completing (and repeating), deleting, live delivery, time entries and links.
#include "graphql/datetime.h"
#include "tasks/retention.h"
#include "tasks/tasks_fixture.h"

namespace qv::testing {
namespace {

// Takes tasks through their life by GraphQL and checks both the answers and the rows behind them:
// finishing and repeating, deletion with its later purge, delivery over WebSocket, tracked time
// and links. Several steps depend on what came before, such as completing a task again after an
// undo, or subscribing before the tasks that should be delivered are created. Where an answer
// cannot show an effect, the tests read the database directly, and one of them backdates a row
// instead of waiting for time to pass.
TEST_F(TasksTest, CompletingARepeatingTaskCreatesTheNextOccurrenceExactlyOnce) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)}, {"Backlog", "Doing", "Done", "Archive"});
    auto t = task(ada, {{"project", s.id}, {"stateProject", s.states[1]}, {"deadline", "2027-01-31T09:00:00.000Z"},
                        {"recurrentFrequency", "Monthly"}, {"recurrentAmount", 1}});
    // Counts the rows of the space directly, so an occurrence made by mistake shows even if no
    // answer mentions it.
    auto count = [&] { return value("SELECT COUNT(*) FROM tasks WHERE project_id = ?1", s.id); };

    auto done = edit(ada, t["id"], {{"stateProject", s.states[2]}});
    ASSERT_EQ(done.error(), "");
    EXPECT_FALSE(done.body["data"]["ediTask"]["completedAt"].is_null());
    EXPECT_EQ(count(), "2");
    // The completed task's row holds the id of the occurrence made from it, which is how the test
    // finds the new task.
    std::string next = value("SELECT recurrence_next_id FROM tasks WHERE id = ?1", t["id"]);
    auto occurrence = gql(&ada, std::string("query($t:ID!){getTask(id:$t){") + kTaskFields + "}}", {{"t", next}});
    ASSERT_EQ(occurrence.error(), "");
    auto o = occurrence.body["data"]["getTask"];
    EXPECT_EQ(o["deadline"], "2027-02-28T09:00:00.000Z");  // 31 January + 1 month, clamped
    EXPECT_EQ(o["stateProject"]["id"], s.states[0]);        // the default state
    EXPECT_EQ(o["idCode"], "2");
    EXPECT_TRUE(o["completedAt"].is_null());

    // Undo, and complete again: no second occurrence for the same step.
    auto undone = edit(ada, t["id"], {{"stateProject", s.states[1]}});
    EXPECT_TRUE(undone.body["data"]["ediTask"]["completedAt"].is_null());
    ASSERT_EQ(edit(ada, t["id"], {{"stateProject", s.states[2]}}).error(), "");
    // Moving on from the finishing state to a later one is no completion either.
    ASSERT_EQ(edit(ada, t["id"], {{"stateProject", s.states[3]}}).error(), "");
    ASSERT_EQ(edit(ada, t["id"], {{"stateProject", s.states[2]}}).error(), "");
    EXPECT_EQ(count(), "2");

    // Completing the occurrence is the next step, and makes the one after it.
    ASSERT_EQ(edit(ada, next, {{"stateProject", s.states[2]}}).error(), "");
    EXPECT_EQ(count(), "3");
}

TEST_F(TasksTest, WithoutAFinishingNameTheLastStateFinishes) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)}, {"Todo", "Shipped"});
    auto t = task(ada, {{"project", s.id}, {"stateProject", s.states[1]}});
    EXPECT_FALSE(t["completedAt"].is_null());
    auto back = edit(ada, t["id"], {{"stateProject", s.states[0]}});
    EXPECT_TRUE(back.body["data"]["ediTask"]["completedAt"].is_null());
}

TEST_F(TasksTest, DeletingCascadesToSubtasksOrDetachesThem) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    // Both rounds run in the same space with a fresh chain of parent, child and grandchild, so the
    // first deletion cannot affect the second.
    for (bool cascade : {true, false}) {
        auto parent = task(ada, {{"project", s.id}});
        auto child = task(ada, {{"project", s.id}, {"parentTask", parent["id"]}});
        auto grandchild = task(ada, {{"project", s.id}, {"parentTask", child["id"]}});
        auto answer = gql(&ada, "mutation($t:ID!,$c:Boolean){delTask(task:$t,delSubtasks:$c){id deletedAt}}",
                          {{"t", parent["id"]}, {"c", cascade}});
        ASSERT_EQ(answer.error(), "");
        EXPECT_FALSE(answer.body["data"]["delTask"]["deletedAt"].is_null());
        // Deletion only sets deleted_at, so the row is still there to ask; SQLite answers 1 while
        // the column is null.
        auto alive = [&](const json& t) { return value("SELECT deleted_at IS NULL FROM tasks WHERE id = ?1", t["id"]) == "1"; };
        EXPECT_FALSE(alive(parent));
        EXPECT_EQ(alive(child), !cascade) << cascade;
        EXPECT_EQ(alive(grandchild), !cascade) << cascade;
        if (!cascade) {
            // Only the direct child loses its parent; the grandchild still points to the child, so
            // the subtree stays whole.
            EXPECT_EQ(value("SELECT parent_id FROM tasks WHERE id = ?1", child["id"]), "<null>");
            EXPECT_EQ(value("SELECT parent_id FROM tasks WHERE id = ?1", grandchild["id"]), child["id"]);
        }
        auto listed = ids(list(ada, {{"project", s.id}}));
        EXPECT_EQ(std::count(listed.begin(), listed.end(), parent["id"]), 0);
        // A deleted task answers as not found even to its author, although its row still exists.
        EXPECT_EQ(gql(&ada, "query($t:ID!){getTask(id:$t){id}}", {{"t", parent["id"]}}).error(), "Task not found");
    }
}

// Nothing here calls the purge. The old task has to be gone by the time the second deletion has
// been answered, while the task just deleted stays.
TEST_F(TasksTest, DeletedTasksAreKeptThirtyDaysThenPurged) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    auto old_task = task(ada, {{"project", s.id}});
    ASSERT_EQ(gql(&ada, "mutation($t:ID!){addTimeEntry(task:$t,duration:60,startTime:\"2026-01-01T00:00:00Z\",id:\"cte-old\"){id}}",
                  {{"t", old_task["id"]}}).error(), "");
    ASSERT_EQ(gql(&ada, "mutation($t:ID!){delTask(task:$t){id}}", {{"t", old_task["id"]}}).error(), "");
    // Moves the deletion far beyond thirty days back, in place of waiting.
    sql("UPDATE tasks SET deleted_at = '2000-01-01T00:00:00.000Z' WHERE id = ?1", {old_task["id"]});
    auto recent = task(ada, {{"project", s.id}});
    ASSERT_EQ(gql(&ada, "mutation($t:ID!){delTask(task:$t){id}}", {{"t", recent["id"]}}).error(), "");

    EXPECT_EQ(value("SELECT COUNT(*) FROM tasks WHERE id = ?1", old_task["id"]), "0");
    // The time entry has to go with its task; otherwise it would be left pointing at nothing.
    EXPECT_EQ(value("SELECT COUNT(*) FROM time_entries WHERE id = ?1", "cte-old"), "0");
    auto db = store_->connection();
    auto items = qv::tasks::deleted_task_items(**db, id_of(ada), team_of(ada));
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0]["id"], recent["id"]);
    auto deleted = qv::graphql::parse_iso8601(items[0]["deletedAt"].get<std::string>());
    auto expires = qv::graphql::parse_iso8601(items[0]["expiresAt"].get<std::string>());
    // Thirty days are 2,592,000,000 milliseconds, more than a 32-bit int can hold, hence the LL on
    // the first factor.
    EXPECT_EQ(*expires - *deleted, 30LL * 86'400'000);
}

TEST_F(TasksTest, LiveUpdatesReachOnlyMembersOfTheTasksSpace) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");  // same team, not in the space
    Browser eve = person("eve@example.com");  // another team, asks for ada's team
    join(bob, team_of(ada));
    const std::string team = team_of(ada);
    auto secret = space(team, {id_of(ada)});
    auto shared = space(team, {id_of(ada), id_of(bob)});
    auto eves = space(team_of(eve), {id_of(eve)});
    // All three subscribe before any task is created, so that each creation below has a listener.
    auto ada_ws = subscribe_tasks(ada, team);
    auto bob_ws = subscribe_tasks(bob, team);
    auto eve_ws = subscribe_tasks(eve, team);

    task(ada, {{"project", secret.id}, {"name", "secret"}});
    task(ada, {{"project", shared.id}, {"name", "shared"}});
    task(eve, {{"project", eves.id}, {"name", "eve's own"}});

    // Ada receives both tasks in the order they were made, which shows that the secret one was
    // really sent out.
    EXPECT_EQ(next_task(*ada_ws)["name"], "secret");
    EXPECT_EQ(next_task(*ada_ws)["name"], "shared");
    // Bob's first delivery is the shared task: the secret one never reached him.
    EXPECT_EQ(next_task(*bob_ws)["name"], "shared");

    // A task moved out of a space leaves its board for members who cannot follow it there.
    auto moving = task(ada, {{"project", shared.id}, {"name", "moving"}});
    EXPECT_EQ(next_task(*bob_ws)["name"], "moving");
    ASSERT_EQ(edit(ada, moving["id"], {{"newproject", secret.id}}).error(), "");
    auto gone = next_task(*bob_ws);
    EXPECT_EQ(gone["id"], moving["id"]);
    // The row is moved, not deleted, yet bob receives it with deletedAt set, because the space it
    // went to is closed to him.
    EXPECT_FALSE(gone["deletedAt"].is_null());

    // Eve subscribed with ada's team and gets nothing, not even her own team's task.
    auto eve_own = subscribe_tasks(eve, team_of(eve));
    task(eve, {{"project", eves.id}, {"name", "eve's second"}});
    EXPECT_EQ(next_task(*eve_own)["name"], "eve's second");
    // Reads block, so silence cannot be tested by waiting for it. The ping forces a frame, and a
    // task delivered earlier would be read in place of the pong.
    eve_ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
    beast::error_code ec;
    EXPECT_EQ(read(*eve_ws, ec), R"({"type":"pong"})");  // nothing was queued before the pong
}

// Runs the limits of a duration, then checks that the tracked total follows what is added and
// removed.
TEST_F(TasksTest, TimeEntriesAreTheCallersBoundedAndRemovedByTheirAuthorOnly) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    join(bob, team_of(ada));
    auto s = space(team_of(ada), {id_of(ada), id_of(bob)});
    auto t = task(ada, {{"project", s.id}});
    const std::string add =
        "mutation($t:ID!,$d:Int!,$id:ID!){addTimeEntry(task:$t,duration:$d,startTime:\"2026-05-01T10:00:00Z\",id:$id){id duration user{id}}}";
    struct Case {
        int duration;
        const char* error;
    };
    // One week is 7 * 24 * 3600 = 604,800 seconds, so the third row is over by a single second.
    // One second, the lower limit, is accepted.
    const Case cases[] = {{0, "A time entry lasts from one second to one week"},
                          {-5, "A time entry lasts from one second to one week"},
                          {7 * 24 * 3600 + 1, "A time entry lasts from one second to one week"},
                          {1, ""},
                          {5400, ""}};
    int n = 0;
    for (const auto& c : cases) {
        // The number in the id advances for refused entries too, so the two accepted ones are cte3
        // with 1 second and cte4 with 5400.
        auto answer = gql(&bob, add, {{"t", t["id"]}, {"d", c.duration}, {"id", "cte" + std::to_string(n++)}});
        EXPECT_EQ(answer.error(), c.error) << c.duration;
        if (!*c.error) {
            EXPECT_EQ(answer.body["data"]["addTimeEntry"]["user"]["id"], id_of(bob));
        }
    }
    auto record = gql(&ada, "query($t:ID!){getTask(id:$t){totalTrackedTime trackingTimes{id}}}", {{"t", t["id"]}});
    // The total is 1 + 5400, although ada asks and both entries are bob's.
    EXPECT_EQ(record.body["data"]["getTask"]["totalTrackedTime"], 5401);
    // Ada created the task, but that gives her no right over bob's entry.
    EXPECT_EQ(gql(&ada, "mutation{removeTimeEntry(id:\"cte4\"){id}}").error(), "Not allowed");
    EXPECT_EQ(gql(&ada, add, {{"t", t["id"]}, {"d", 60}, {"id", "cte4"}}).error(), "A time entry with this id already exists");
    EXPECT_EQ(gql(&bob, "mutation{removeTimeEntry(id:\"cte4\"){id}}").error(), "");
    record = gql(&ada, "query($t:ID!){getTask(id:$t){totalTrackedTime}}", {{"t", t["id"]}});
    // Without cte4 only the single second of cte3 is left.
    EXPECT_EQ(record.body["data"]["getTask"]["totalTrackedTime"], 1);
}

// Links are sorted into pull requests, commits and plain links by their address; whatever is not a
// complete http or https address is refused.
TEST_F(TasksTest, OnlyWebAddressesCanBeLinked) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    auto t = task(ada, {{"project", s.id}});
    struct Case {
        const char* url;
        const char* type;  // empty: refused
    };
    // The scheme may be in capitals, but a host must follow it and may not contain a space.
    const Case cases[] = {
        {"https://github.com/acme/web/pull/42", "PR"},
        {"https://github.com/acme/web/commit/0123abcd", "COMMIT"},
        {"http://example.com/page", "LINK"},
        {"HTTPS://Example.com", "LINK"},
        {"javascript:alert(1)", ""},
        {"data:text/html,<b>x</b>", ""},
        {"file:///etc/passwd", ""},
        {"https://", ""},
        {"https://exa mple.com", ""},
        {"ftp://example.com", ""},
    };
    for (const auto& c : cases) {
        auto answer = gql(&ada, "mutation($t:ID!,$u:String!){linkTaskResource(taskId:$t,url:$u){id type number}}",
                          {{"t", t["id"]}, {"u", c.url}});
        if (*c.type) {
            EXPECT_EQ(answer.error(), "") << c.url;
            EXPECT_EQ(answer.body["data"]["linkTaskResource"]["type"], c.type) << c.url;
        } else {
            EXPECT_EQ(answer.error(), "Please enter a valid URL") << c.url;
        }
    }
    // This address would pass as a plain link above; the pull request operation is narrower and
    // refuses it.
    EXPECT_EQ(gql(&ada, "mutation($t:ID!){linkGithubPR(taskId:$t,prUrl:\"https://example.com/x\"){id}}", {{"t", t["id"]}}).error(),
              "Not a GitHub pull request address");
    auto links = gql(&ada, "query($t:ID!){getTask(id:$t){githubLinks{id type number url}}}", {{"t", t["id"]}});
    auto list = links.body["data"]["getTask"]["githubLinks"];
    // Only the four accepted rows were stored. The first is the pull request, whose number 42 was
    // taken from its path.
    ASSERT_EQ(list.size(), 4U);
    EXPECT_EQ(list[0]["number"], 42);
    auto removed = gql(&ada, "mutation($t:ID!,$r:ID!){unlinkTaskResource(taskId:$t,resourceId:$r)}", {{"t", t["id"]}, {"r", list[0]["id"]}});
    EXPECT_EQ(removed.error(), "");
    // Removing the same link again fails, which shows that the first call really took it away.
    EXPECT_EQ(gql(&ada, "mutation($t:ID!,$r:ID!){unlinkTaskResource(taskId:$t,resourceId:$r)}", {{"t", t["id"]}, {"r", list[0]["id"]}}).error(),
              "Resource not found");
}

}  // namespace
}  // namespace qv::testing
