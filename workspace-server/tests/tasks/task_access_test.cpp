// Everything a task refers to belongs to its space, and nothing of another team's or another
// space's tasks can be read or changed.
#include "tasks/tasks_fixture.h"

namespace qv::testing {
namespace {

// Sends task operations for people who may or may not reach a space, and checks the answered error
// together with the stored rows, so a refusal that still wrote something would fail. One test runs
// through foreign references and through operations on another team's task; the other moves tasks
// between two spaces of one team and checks what they keep, lose or get anew. People, spaces and
// tasks come from the fixture's helpers, and a person has to join a team before the cases that
// rely on it.
TEST_F(TasksTest, ReferencesOutsideTheSpaceOrTeamAreRefused) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");      // same team, not in the space
    Browser eve = person("eve@example.com");      // another team
    join(bob, team_of(ada));
    auto mine = space(team_of(ada), {id_of(ada)});
    auto other = space(team_of(ada), {id_of(ada), id_of(bob)});
    auto foreign = space(team_of(eve), {id_of(eve)});
    // Ada shares the team with this space but is no member of it, so its refusal below turns on
    // membership alone.
    auto bobs = space(team_of(ada), {id_of(bob)});
    auto other_task = task(ada, {{"project", other.id}});
    auto foreign_task = task(eve, {{"project", foreign.id}});

    struct Case {
        const char* what;
        json vars;
        const char* error;
    };
    // The first two rows name a space ada cannot use. The others name her own space with one
    // reference that does not fit; ada is a member of the other space too, so those refusals come
    // from the mismatch and not from missing access.
    const Case cases[] = {
        {"another team's space", {{"project", foreign.id}}, "Not allowed"},
        {"a space the caller is not in", {{"project", bobs.id}}, "Not allowed"},
        {"a state of another space", {{"project", mine.id}, {"stateProject", other.states[0]}}, "The state must belong to the task's space"},
        {"a tag of another space", {{"project", mine.id}, {"tags", {tag(other.id)}}}, "Tags must belong to the task's space"},
        {"a list used as a tag", {{"project", mine.id}, {"tags", {tag(mine.id, true)}}}, "Tags must belong to the task's space"},
        {"a list of another space", {{"project", mine.id}, {"sprint", tag(other.id, true)}}, "The list must belong to the task's space"},
        {"an assignee outside the space", {{"project", mine.id}, {"users", {id_of(bob)}}}, "Assignees must be members of the space"},
        {"an assignee of another team", {{"project", mine.id}, {"users", {id_of(eve)}}}, "Assignees must be members of the space"},
        {"a parent in another space", {{"project", mine.id}, {"parentTask", other_task["id"]}}, "The parent must be a task of the same space"},
        {"a parent of another team", {{"project", mine.id}, {"parentTask", foreign_task["id"]}}, "The parent must be a task of the same space"},
    };
    for (const auto& c : cases) {
        json vars = c.vars;
        vars["name"] = "x";
        // A fresh id for each case lets the count below look for exactly the row this case would
        // have created.
        vars["id"] = "c" + qv::app::random_hex(12);
        EXPECT_EQ(set_task(ada, vars).error(), c.error) << c.what;
        EXPECT_EQ(value("SELECT COUNT(*) FROM tasks WHERE id = ?1", vars["id"]), "0") << c.what;
    }

    // Another team's task, by every operation that names it.
    const std::string id = foreign_task["id"];
    // Every operation declares the same variable $t, so one loop can drive them all.
    const std::pair<const char*, std::string> operations[] = {
        {"getTask", "query($t:ID!){getTask(id:$t){id}}"},
        {"ediTask", "mutation($t:ID!){ediTask(id:$t,name:\"mine\"){id}}"},
        {"delTask", "mutation($t:ID!){delTask(task:$t){id}}"},
        {"duplicateTask", "mutation($t:ID!){duplicateTask(task:$t){id}}"},
        {"followTask", "mutation($t:ID!){followTask(task:$t){id}}"},
        {"updateSubtaskPosition", "mutation($t:ID!){updateSubtaskPosition(task:$t,position:3)}"},
        {"addTimeEntry", "mutation($t:ID!){addTimeEntry(task:$t,duration:60,startTime:\"2026-01-01T00:00:00Z\",id:\"cte1\"){id}}"},
        {"linkTaskResource", "mutation($t:ID!){linkTaskResource(taskId:$t,url:\"https://example.com\"){id}}"},
        {"getTasksNew", "query($t:ID!){getTasksNew(project:$t){id}}"},
    };
    for (const auto& [name, query] : operations) {
        // getTasksNew takes a space where the others take a task, so it gets the id of the foreign
        // space.
        std::string target = std::string(name) == "getTasksNew" ? foreign.id : id;
        EXPECT_EQ(gql(&ada, query, {{"t", target}}).error(), "Not allowed") << name;
    }
    // SQLite joins the name to the result of the IS NULL test, so "Task1" means the name is still
    // "Task" and the row is not deleted. The count after it shows that duplicateTask left no copy.
    EXPECT_EQ(value("SELECT name || (deleted_at IS NULL) FROM tasks WHERE id = ?1", id), "Task1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM tasks WHERE project_id = ?1", foreign.id), "1");

    // Moving into a space the caller is not in, and creating a cycle.
    EXPECT_EQ(edit(bob, other_task["id"], {{"newproject", mine.id}}).error(), "Not allowed");
    auto child = task(ada, {{"project", other.id}, {"parentTask", other_task["id"]}});
    // The child already hangs under other_task, so this would close a loop of two tasks; the next
    // line tries a loop of one.
    EXPECT_EQ(edit(ada, other_task["id"], {{"parentTask", child["id"]}}).error(), "A task cannot be its own ancestor");
    EXPECT_EQ(edit(ada, other_task["id"], {{"parentTask", other_task["id"]}}).error(), "A task cannot be its own ancestor");
}

TEST_F(TasksTest, MovingToAnotherSpaceRemapsStateClearsListAndTagsAndIssuesANewCode) {
    Browser ada = person("ada@example.com");
    auto from = space(team_of(ada), {id_of(ada)}, {"Backlog", "Review", "Completed"});
    auto to = space(team_of(ada), {id_of(ada)}, {"Todo", "review", "Done"});
    task(ada, {{"project", to.id}});  // the target's code 1 is taken
    // As the first task of its space this one has code 1 as well, so keeping it through the move
    // would collide with the task above. The target's next free code is 2.
    auto t = task(ada, {{"project", from.id}, {"stateProject", from.states[1]}, {"tags", {tag(from.id)}},
                        {"sprint", tag(from.id, true)}});
    auto moved = edit(ada, t["id"], {{"newproject", to.id}});
    ASSERT_EQ(moved.error(), "");
    auto m = moved.body["data"]["ediTask"];
    EXPECT_EQ(m["project"]["id"], to.id);
    EXPECT_EQ(m["stateProject"]["id"], to.states[1]);  // same name, any case
    EXPECT_TRUE(m["sprint"].is_null());
    EXPECT_TRUE(m["tags"].empty());
    EXPECT_EQ(m["idCode"], "2");

    // No state of that name: the target's default (here the first, as none is named backlog).
    auto u = task(ada, {{"project", from.id}, {"stateProject", from.states[0]}});
    auto moved_u = edit(ada, u["id"], {{"newproject", to.id}});
    EXPECT_EQ(moved_u.body["data"]["ediTask"]["stateProject"]["id"], to.states[0]);
    // A state of the target sent with the move is kept.
    auto v = task(ada, {{"project", from.id}});
    auto moved_v = edit(ada, v["id"], {{"newproject", to.id}, {"stateProject", to.states[2]}});
    EXPECT_EQ(moved_v.body["data"]["ediTask"]["stateProject"]["id"], to.states[2]);
    // "Done" is a finishing state, so arriving there by a move sets the completion time as well.
    EXPECT_FALSE(moved_v.body["data"]["ediTask"]["completedAt"].is_null());
}

}  // namespace
}  // namespace qv::testing
