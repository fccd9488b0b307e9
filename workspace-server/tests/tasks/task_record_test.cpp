// The task record as answered: every member of a task with everything set, and of a bare one,
// read through the single-task view and through a list page (the two share the record reader,
// which builds records in bulk for speed).
#include <algorithm>

#include "tasks/tasks_fixture.h"

namespace qv::testing {
namespace {

// Spliced unchanged into both the getTask and the getTasksNew query of the first test, so the two
// views are asked the same thing. The answers are compared as whole objects: a member added here
// needs an entry in expected_full too, or the comparison fails for both tasks.
constexpr const char* kEveryField =
    "__typename id idCode name letter description yjsState preview color logo cover project{id} "
    "stateProject{id value icon position} sprint{id} tags{id} users{id} followers{id} author{id} priority deadline "
    "length{minutes hours days weeks} positionSection positionDuedate positionAsignee userPosition parentTask{id name} "
    "files{id} recurrentFrequency recurrentAmount completedAt "
    "trackingTimes{id duration startTime description user{id} createdAt} timeEntries{id duration} totalTrackedTime "
    "isTemplate unread lastMessage createdAt updatedAt deletedAt";

// Builds the reference list a record is expected to hold, in id order. JSON arrays compare element
// by element and the ids are generated at run time, so the order has to be worked out here. The
// vector comes by value, so sorting leaves the caller's copy alone; an empty one gives an empty
// array, not null.
json refs(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    json out = json::array();
    for (const auto& id : ids) out.push_back({{"id", id}});
    return out;
}

// Creates the tasks through the API, fills the remaining columns by SQL, then spells out the
// expected JSON by hand and holds both views against it. Literal expectations matter here:
// comparing the views only with each other would miss a mistake they share.
TEST_F(TasksTest, ARecordAnswersEveryMemberAlikeInTheSingleViewAndInAPage) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    join(bob, team_of(ada));
    const std::string me = id_of(ada);
    const std::string other = id_of(bob);
    auto s = space(team_of(ada), {me, other});
    // Passing true sets is_sprint, which makes this the tag used as the task's sprint; the two
    // below are ordinary tags.
    std::string list_id = tag(s.id, true);
    std::string tag_a = tag(s.id);
    std::string tag_b = tag(s.id);

    // Sits in the first state while the other two sit in the second, so the page filtered on
    // states[1] leaves the parent out and holds exactly two tasks.
    auto parent = task(ada, {{"project", s.id}, {"stateProject", s.states[0]}, {"name", "Parent"}});
    // A single character of two UTF-8 bytes. The letter must be the whole character, so a reader
    // that counts bytes or insists on two characters shows up here.
    auto bare = task(ada, {{"project", s.id}, {"stateProject", s.states[1]}, {"name", "é"}});
    // The tags are handed over as b, then a, while the record is expected to list them by id. The
    // expected letter "Ün" is two characters but three bytes, so a cut after two bytes would lose
    // the n.
    auto full = task(ada, {{"project", s.id}, {"stateProject", s.states[1]}, {"name", "Ünïcode name"},
                           {"users", {me, other}}, {"tags", {tag_b, tag_a}}, {"sprint", list_id},
                           {"parentTask", parent["id"]}, {"deadline", "2027-03-04T05:06:07.089Z"}, {"priority", 2}});
    const std::string id = full["id"];
    // A write answers with the record it published; it must be the task as a read sees it.
    auto read_back = gql(&ada, std::string("query($id:ID!){getTask(id:$id){") + kTaskFields + "}}", {{"id", id}});
    // Both sides were selected with kTaskFields, so whole objects can be compared. This has to
    // stay ahead of the SQL below, which changes completedAt, the positions and the time entries
    // and so makes `full` out of date.
    EXPECT_EQ(read_back.body["data"]["getTask"], full);
    // Seventeen digits: a reader that keeps fifteen turns 0.1 + 0.2 into 0.3.
    sql("UPDATE tasks SET color = '#123456', logo = 'logo.png', cover = 'cover.png', description = '{\"blocks\":[]}', "
        "preview = 'Preview', length_minutes = 5, length_hours = 0, length_days = 2, length_weeks = 1, "
        "position_section = ?2, position_duedate = -2.5, position_asignee = 1e21, user_position = 3, "
        "recurrent_frequency = 'Weekly', recurrent_amount = 2, completed_at = '2027-01-02T03:04:05.006Z' WHERE id = ?1",
        {id, "0.30000000000000004"});
    // OR IGNORE lets this pass whether or not assigning the task already made Bob a follower;
    // either way the followers end up as Ada and Bob.
    sql("INSERT OR IGNORE INTO task_followers (task_id, user_id) VALUES (?1, ?2)", {id, other});
    // Files keep the order they were attached in, not the order of their ids.
    sql("INSERT INTO task_files (task_id, file_id, position) VALUES (?1, 'file-b', 0), (?1, 'file-a', 1)", {id});
    // The later entry is inserted first, so the expected order, entry-1 then entry-2, cannot come
    // from insertion order. One description is NULL to check that it answers null, and the
    // durations 60 and 45 add up to the expected total of 105.
    sql("INSERT INTO time_entries (id, task_id, user_id, duration, start_time, description, created_at) VALUES "
        "('entry-2', ?1, ?2, 60, '2027-01-02T00:00:00.000Z', NULL, '2027-01-02T00:00:01.000Z'), "
        "('entry-1', ?1, ?3, 45, '2027-01-01T00:00:00.000Z', 'Review', '2027-01-01T00:00:01.000Z')",
        {id, me, other});

    // Reads the values the server chose itself, which the test cannot predict. The column name is
    // joined into the statement because SQL binds values, not names.
    auto stamp = [&](const char* column, const std::string& task) {
        return value(std::string("SELECT ") + column + " FROM tasks WHERE id = ?1", task);
    };
    // Follows from the fixture: space() numbers states from 1 and gives each icon 100, so the
    // second state has position 2.
    json state{{"id", s.states[1]}, {"value", "In progress"}, {"icon", 100}, {"position", 2}};
    json entries = json::array(
        {{{"id", "entry-1"}, {"duration", 45}, {"startTime", "2027-01-01T00:00:00.000Z"}, {"description", "Review"},
          {"user", {{"id", other}}}, {"createdAt", "2027-01-01T00:00:01.000Z"}},
         {{"id", "entry-2"}, {"duration", 60}, {"startTime", "2027-01-02T00:00:00.000Z"}, {"description", nullptr},
          {"user", {{"id", me}}}, {"createdAt", "2027-01-02T00:00:01.000Z"}}});
    // Values that are easily lost are chosen on purpose: zero hours must answer 0 and not null,
    // 0.1 + 0.2 must keep its last digit, and 1e21 lies beyond the 64-bit integer range. The files
    // stay as b, then a, whereas tags, users and followers go through refs().
    json expected_full{
        {"__typename", "Task"}, {"id", id}, {"idCode", stamp("id_code", id)}, {"name", "Ünïcode name"},
        {"letter", "Ün"}, {"description", "{\"blocks\":[]}"}, {"yjsState", nullptr}, {"preview", "Preview"},
        {"color", "#123456"}, {"logo", "logo.png"}, {"cover", "cover.png"}, {"project", {{"id", s.id}}},
        {"stateProject", state}, {"sprint", {{"id", list_id}}}, {"tags", refs({tag_a, tag_b})},
        {"users", refs({me, other})}, {"followers", refs({me, other})}, {"author", {{"id", me}}}, {"priority", 2},
        {"deadline", "2027-03-04T05:06:07.089Z"},
        {"length", {{"minutes", 5}, {"hours", 0}, {"days", 2}, {"weeks", 1}}},
        {"positionSection", 0.1 + 0.2}, {"positionDuedate", -2.5}, {"positionAsignee", 1e21}, {"userPosition", 3.0},
        {"parentTask", {{"id", parent["id"]}, {"name", "Parent"}}}, {"files", {{{"id", "file-b"}}, {{"id", "file-a"}}}},
        {"recurrentFrequency", "Weekly"}, {"recurrentAmount", 2}, {"completedAt", "2027-01-02T03:04:05.006Z"},
        {"trackingTimes", entries},
        {"timeEntries", {{{"id", "entry-1"}, {"duration", 45}}, {{"id", "entry-2"}, {"duration", 60}}}},
        {"totalTrackedTime", 105}, {"isTemplate", false}, {"unread", 0}, {"lastMessage", nullptr},
        {"createdAt", stamp("created_at", id)}, {"updatedAt", stamp("updated_at", id)}, {"deletedAt", nullptr}};
    const std::string bare_id = bare["id"];
    // Starting from a copy keeps what the two tasks share, such as the project, state, author and
    // unread count; everything that differs must be overwritten below.
    json expected_bare = expected_full;
    // Unset members must answer null rather than an empty string or zero. That includes length,
    // which is null as a whole and not an object of four nulls.
    for (const char* member : {"description", "preview", "color", "logo", "cover", "sprint", "priority", "deadline",
                               "length", "positionDuedate", "positionAsignee", "userPosition", "parentTask",
                               "recurrentFrequency", "recurrentAmount", "completedAt"}) {
        expected_bare[member] = nullptr;
    }
    // update() replaces whole top-level members. Lists with nothing in them are empty arrays and
    // the tracked total is 0, not null. Ada is still a follower, since she created the task.
    expected_bare.update(json{{"id", bare_id}, {"idCode", stamp("id_code", bare_id)}, {"name", "é"}, {"letter", "é"},
                              {"positionSection", nullptr}, {"tags", json::array()}, {"users", json::array()},
                              {"followers", refs({me})}, {"files", json::array()}, {"trackingTimes", json::array()},
                              {"timeEntries", json::array()}, {"totalTrackedTime", 0},
                              {"createdAt", stamp("created_at", bare_id)}, {"updatedAt", stamp("updated_at", bare_id)}});
    // Clears whatever position creation gave the task. Both the expected null and the place after
    // the full task on the page depend on it, so it must run before the reads.
    sql("UPDATE tasks SET position_section = NULL WHERE id = ?1", {bare_id});

    for (const auto& [task_id, expected] : {std::pair{id, expected_full}, std::pair{bare_id, expected_bare}}) {
        auto one = gql(&ada, std::string("query($id:ID!){getTask(id:$id){") + kEveryField + "}}", {{"id", task_id}});
        ASSERT_EQ(one.error(), "") << task_id;
        EXPECT_EQ(one.body["data"]["getTask"], expected) << one.body.dump();
    }
    auto page = gql(&ada, std::string("query($p:ID,$s:ID){getTasksNew(project:$p,stateProject:$s){") + kEveryField + "}}",
                    {{"p", s.id}, {"s", s.states[1]}});
    ASSERT_EQ(page.error(), "");
    const json& tasks = page.body["data"]["getTasksNew"];
    // Stops the test here on a wrong count, since the lines below index both elements.
    ASSERT_EQ(tasks.size(), 2U) << tasks.dump();
    // Null positions sort as 1, after the full task's 0.3.
    EXPECT_EQ(tasks[0], expected_full);
    EXPECT_EQ(tasks[1], expected_bare);
}

// A page builds only the members its selection asks for; whatever it asks, each task must read
// as the single view (which builds the whole record) reads it.
TEST_F(TasksTest, APageAskedForSomeMembersAnswersThemAsTheWholeRecordDoes) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    auto t = task(ada, {{"project", s.id}, {"stateProject", s.states[0]}, {"name", "Ünïcode name"},
                        {"users", {id_of(ada)}}, {"tags", {tag(s.id)}}});
    const std::string id = t["id"];
    // Without a time entry, a page that forgot to load them would answer 0 and empty lists just as
    // the single view does, and the comparison would prove nothing.
    sql("INSERT INTO time_entries (id, task_id, user_id, duration, start_time, description, created_at) VALUES "
        "('entry-1', ?1, ?2, 45, '2027-01-01T00:00:00.000Z', 'Review', '2027-01-01T00:00:01.000Z')",
        {id, id_of(ada)});
    // Besides members derived from unselected ones, these cover the ways a selection can be
    // written: an alias, an inline fragment, a named fragment, and a member switched off by a
    // directive, which must be absent from both answers.
    const char* selections[] = {
        "letter",                                   // read from the name, which is not asked
        "totalTrackedTime",                         // from the time entries, which are not asked
        "trackingTimes{id duration} n: name",
        "timeEntries{id} unread",                   // the per-viewer count finds the task by its id
        "...on Task{tags{id}} ...F",
        "users @include(if: false){id} followers{id} stateProject{id value}",
    };
    for (const char* selection : selections) {
        SCOPED_TRACE(selection);
        // Only where used: an unused fragment is an invalid document.
        const std::string fragment =
            std::string(selection).find("...F") != std::string::npos ? " fragment F on Task{author{id} length{days}}" : "";
        // Both queries get the same selection and fragment text, so any difference in the answers
        // comes from the views themselves.
        auto one = gql(&ada, std::string("query($id:ID!){getTask(id:$id){") + selection + "}}" + fragment, {{"id", id}});
        auto page = gql(&ada, std::string("query($p:ID){getTasksNew(project:$p){") + selection + "}}" + fragment, {{"p", s.id}});
        ASSERT_EQ(one.error(), "");
        ASSERT_EQ(page.error(), "");
        ASSERT_EQ(page.body["data"]["getTasksNew"].size(), 1U);
        EXPECT_EQ(page.body["data"]["getTasksNew"][0], one.body["data"]["getTask"]);
    }
}

}  // namespace
}  // namespace qv::testing
