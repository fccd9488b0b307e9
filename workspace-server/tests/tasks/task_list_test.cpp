// The task lists of boards: exact assignee sets, name search with LIKE's wildcards taken
// literally, due-date categories at the user's midnights, deterministic pages.
#include "graphql/datetime.h"
#include "tasks/task_query.h"
#include "tasks/tasks_fixture.h"

namespace qv::testing {
namespace {

// Fills spaces with tasks chosen so that a wrong filter would return one too many or one too few,
// then compares the listed ids or names with the exact expected list. Most checks go through the
// GraphQL list; the due-date test calls find_tasks directly, because there it can set the current
// instant and the time zone itself. Where the order of the results matters, it comes from a
// requested sort, from position and id, or from the latest activity.
TEST_F(TasksTest, AssigneesMatchAsAnExactSet) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    join(bob, team_of(ada));
    auto s = space(team_of(ada), {id_of(ada), id_of(bob)});
    const std::string a = id_of(ada);
    const std::string b = id_of(bob);
    auto none = task(ada, {{"project", s.id}, {"name", "none"}});
    auto only_a = task(ada, {{"project", s.id}, {"name", "a"}, {"users", {a}}});
    auto only_b = task(ada, {{"project", s.id}, {"name", "b"}, {"users", {b}}});
    auto both = task(ada, {{"project", s.id}, {"name", "ab"}, {"users", {a, b}}});
    struct Case {
        json assignees;
        std::vector<std::string> expected;
    };
    // An empty array asks for tasks with nobody assigned, unlike leaving the argument out. A task
    // of ada and bob is not found by either alone, and order and repeats do not count: {b, a, b}
    // finds the same task as {a, b}.
    const Case cases[] = {
        {json::array(), {none["id"]}},
        {{a}, {only_a["id"]}},
        {{b}, {only_b["id"]}},
        {{a, b}, {both["id"]}},
        {{b, a, b}, {both["id"]}},
    };
    for (const auto& c : cases) {
        auto got = ids(list(ada, {{"project", s.id}, {"assignees", c.assignees}}));
        EXPECT_EQ(got, c.expected) << c.assignees.dump();
    }
    EXPECT_EQ(list(ada, {{"project", s.id}}).size(), 4U);  // no assignees argument: all
}

TEST_F(TasksTest, NameSearchIsCaseInsensitiveAndTakesWildcardsLiterally) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    // The names are picked to expose wildcards: as a LIKE pattern "a_b" would also find "axb", and
    // "%" would find every task.
    for (const char* name : {"100% done", "a_b", "axb", "Fix LOGIN page", "login", "back\\slash"}) {
        task(ada, {{"project", s.id}, {"name", name}});
    }
    struct Case {
        const char* search;
        std::vector<std::string> names;
    };
    // The search "\\" is one backslash in C++. The row with the quote has to find nothing, since
    // no name contains that text.
    const Case cases[] = {
        {"%", {"100% done"}},
        {"_", {"a_b"}},
        {"a_b", {"a_b"}},
        {"login", {"Fix LOGIN page", "login"}},
        {"\\", {"back\\slash"}},
        {"' OR 1=1 --", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        // Sorting by name gives a fixed order to compare with, whatever order the tasks were
        // created in.
        for (const auto& t : list(ada, {{"project", s.id}, {"name", c.search}, {"sort", "name"}})) got.push_back(t["name"]);
        EXPECT_EQ(got, c.names) << c.search;
    }
}

TEST_F(TasksTest, DueDateCategoriesFollowTheUsersMidnights) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    auto at = [](const char* iso) { return *qv::graphql::parse_iso8601(iso); };
    // The names tell the local time in Tokyo while the values are in UTC: 15:30Z on 9 March is
    // 00:30 on 10 March there.
    struct Deadline {
        const char* name;
        const char* deadline;  // empty for none
    };
    // Tokyo (UTC+9): now is 21:00 on 10 March; New York crosses into summer time on 8 March.
    const Deadline deadlines[] = {
        {"none", ""},
        {"tokyo-yesterday-2359", "2026-03-09T14:59:00.000Z"},
        {"tokyo-today-0030", "2026-03-09T15:30:00.000Z"},
        {"tokyo-tomorrow-0030", "2026-03-10T15:30:00.000Z"},
        {"tokyo-day7-midnight", "2026-03-16T15:00:00.000Z"},
        {"tokyo-day7-0001", "2026-03-16T15:01:00.000Z"},
    };
    for (const auto& d : deadlines) {
        json vars{{"project", s.id}, {"name", d.name}};
        // The key is left out for a task without a deadline, so no empty text is sent.
        if (*d.deadline) vars["deadline"] = d.deadline;
        task(ada, vars);
    }
    auto db = store_->connection();
    auto names = [&](const std::string& category, const std::string& zone, std::int64_t now) {
        qv::tasks::TaskFilter f;
        f.projects = {s.id};
        f.duedate = category;
        f.time_zone = zone;
        f.now_ms = now;
        f.sort = "name";
        auto found = qv::tasks::find_tasks(**db, f);
        // ASSERT cannot be used in a lambda that returns a value, so a failed search is recorded
        // here and then read as an empty list below.
        EXPECT_TRUE(found) << found.error();
        std::vector<std::string> out;
        for (const auto& id : found ? *found : std::vector<std::string>{}) out.push_back(value("SELECT name FROM tasks WHERE id = ?1", id));
        return out;
    };
    const std::int64_t tokyo_now = at("2026-03-10T12:00:00Z");
    using V = std::vector<std::string>;
    EXPECT_EQ(names("unassigned", "Asia/Tokyo", tokyo_now), V{"none"});
    EXPECT_EQ(names("overdue", "Asia/Tokyo", tokyo_now), V{"tokyo-yesterday-2359"});
    EXPECT_EQ(names("today", "Asia/Tokyo", tokyo_now), V{"tokyo-today-0030"});
    // The range includes its far end: 15:00Z on 16 March is midnight at the start of 17 March in
    // Tokyo, seven days after the 10th. One minute later already counts as "later".
    EXPECT_EQ(names("next7days", "Asia/Tokyo", tokyo_now), (V{"tokyo-day7-midnight", "tokyo-tomorrow-0030"}));
    EXPECT_EQ(names("later", "Asia/Tokyo", tokyo_now), V{"tokyo-day7-0001"});
    // The same instants in UTC fall differently: the zone is what decides.
    EXPECT_EQ(names("today", "", tokyo_now), V{"tokyo-tomorrow-0030"});

    // Across the change to summer time the seventh midnight is 04:00Z, not 05:00Z.
    const std::int64_t ny_now = at("2026-03-07T17:00:00Z");
    sql("UPDATE tasks SET deadline = '2026-03-14T04:30:00.000Z' WHERE name = 'tokyo-day7-0001'", {});
    // With the winter offset the limit would be 05:00Z, and the task moved to 04:30Z would wrongly
    // count as within seven days.
    EXPECT_EQ(names("later", "America/New_York", ny_now), (V{"tokyo-day7-0001", "tokyo-day7-midnight"}));

    qv::tasks::TaskFilter bad;
    bad.projects = {s.id};
    bad.duedate = "today";
    // Zone names shaped like file paths make the search fail with an error; they do not fall back
    // to UTC.
    for (const char* zone : {"../../etc/passwd", "Europe/../../x", "/etc/localtime"}) {
        bad.time_zone = zone;
        auto found = qv::tasks::find_tasks(**db, bad);
        EXPECT_FALSE(found) << zone;
    }
    // A well-formed zone the server does not know reads as UTC rather than failing the list.
    EXPECT_EQ(names("today", "Nowhere/Atlantis", tokyo_now), V{"tokyo-tomorrow-0030"});
}

TEST_F(TasksTest, PagesAreDeterministicAndSkipNothing) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    std::vector<std::pair<int, std::string>> keyed;
    // Dividing 23 tasks by three gives the positions 0 to 7.
    for (int i = 0; i < 23; ++i) {
        // Three tasks share each position, so only the id breaks the ties.
        auto t = task(ada, {{"project", s.id}, {"stateProject", s.states[0]}, {"positionSection", static_cast<double>(i / 3)}});
        keyed.emplace_back(i / 3, t["id"]);
    }
    // Pairs sort by position first and then by id, which is the order the pages have to follow.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> expected;
    for (const auto& k : keyed) expected.push_back(k.second);

    // The template and the deleted task both sit at position 0, so if either were listed it would
    // appear early and shift the pages after it.
    auto template_task = task(ada, {{"project", s.id}, {"stateProject", s.states[0]}, {"positionSection", 0.0}});
    sql("UPDATE tasks SET is_template = 1 WHERE id = ?1", {template_task["id"]});
    auto deleted = task(ada, {{"project", s.id}, {"stateProject", s.states[0]}, {"positionSection", 0.0}});
    ASSERT_EQ(gql(&ada, "mutation($t:ID!){delTask(task:$t){id}}", {{"t", deleted["id"]}}).error(), "");

    std::vector<std::string> paged;
    // Skips of 0, 10 and 20 give pages of 10, 10 and 3 tasks; joined, they must equal the whole
    // expected list.
    for (int skip = 0; skip < 30; skip += 10) {
        auto page = ids(list(ada, {{"project", s.id}, {"stateProject", s.states[0]}, {"first", 10}, {"skip", skip}}));
        EXPECT_LE(page.size(), 10U);
        paged.insert(paged.end(), page.begin(), page.end());
    }
    EXPECT_EQ(paged, expected);

    // Text that is not a known sort name is refused.
    auto bad = gql(&ada, "query($p:ID){getTasksNew(project:$p,sort:\"name; DROP TABLE tasks\"){id}}", {{"p", s.id}});
    EXPECT_EQ(bad.error(), "Unknown sort");
    auto negative = gql(&ada, "query($p:ID){getTasksNew(project:$p,skip:-1){id}}", {{"p", s.id}});
    EXPECT_EQ(negative.error(), "first and skip cannot be negative");
}

// Lists without naming a space, for ada who is in both spaces and bob who is in one, then narrows
// bob's list to chats.
TEST_F(TasksTest, WithoutASpaceTheListCoversTheCallersSpacesOfTheCurrentTeam) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    join(bob, team_of(ada));
    auto shared = space(team_of(ada), {id_of(ada), id_of(bob)});
    auto adas = space(team_of(ada), {id_of(ada)});
    auto in_shared = task(ada, {{"project", shared.id}});
    task(ada, {{"project", adas.id}});
    EXPECT_EQ(list(ada, json::object()).size(), 2U);
    EXPECT_EQ(ids(list(bob, json::object())), std::vector<std::string>{in_shared["id"]});
    auto chat = gql(&bob, "{getTasksNew(onlyChat:true){id}}");
    EXPECT_TRUE(chat.body["data"]["getTasksNew"].empty());  // bob follows nothing yet
    ASSERT_EQ(gql(&bob, "mutation($t:ID!){followTask(task:$t){id}}", {{"t", in_shared["id"]}}).error(), "");
    chat = gql(&bob, "{getTasksNew(onlyChat:true){id}}");
    EXPECT_EQ(ids(chat.body["data"]["getTasksNew"]), std::vector<std::string>{in_shared["id"]});

    // A chat someone wrote in is listed whether or not bob follows its task, and its latest
    // message counts as activity even though the task itself was touched longer ago.
    const std::string talked_in = task(ada, {{"project", shared.id}})["id"];
    // With the task itself dated far back, only the message written next can bring it to the top.
    sql("UPDATE tasks SET updated_at = '2000-01-01T00:00:00.000Z' WHERE id = ?1", {talked_in});
    ASSERT_EQ(gql(&ada, "mutation($t:ID){setMessage(task:$t,body:\"on it\",type:\"text\"){id}}", {{"t", talked_in}}).error(), "");
    chat = gql(&bob, "{getTasksNew(onlyChat:true){id}}");
    // The task just talked in comes before the one bob follows, so the order goes by latest
    // activity.
    EXPECT_EQ(ids(chat.body["data"]["getTasksNew"]), (std::vector<std::string>{talked_in, in_shared["id"].get<std::string>()}));
    // Not a chat of ada's own space, which bob does not see.
    EXPECT_EQ(gql(&bob, "{getTasksNew(onlyChat:true){id}}").body["data"]["getTasksNew"].size(), 2U);
}

}  // namespace
}  // namespace qv::testing
