// Creating tasks: client ids are insert-only, codes are a per-space sequence even under
// concurrent creation, authorship and following come from the session.
#include <set>
#include <thread>

#include "tasks/tasks_fixture.h"

namespace qv::testing {
namespace {

// Creates tasks through the GraphQL endpoint and checks what the server decides by itself: whether
// an id may be reused, which code and position a task gets, and who its author and followers are.
// Most tests go through the fixture's helpers, one request after another; the concurrent one opens
// its own connections from several threads, using ada's session cookie. Answers are compared with
// the rows in the database where an answer alone would not show that nothing was overwritten.
TEST_F(TasksTest, ClientIdsAreInsertOnlyButAReplayIsAnswered) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    join(bob, team_of(ada));
    auto s = space(team_of(ada), {id_of(ada), id_of(bob)});
    json vars{{"id", "cid0000000000000000000001"}, {"name", "Original"}, {"project", s.id}};

    auto first = set_task(ada, vars);
    ASSERT_EQ(first.error(), "");
    // The same person sending the same content again gets the first task back, with its code, so a
    // client can repeat a request whose answer it lost.
    auto replay = set_task(ada, vars);
    EXPECT_EQ(replay.error(), "");
    EXPECT_EQ(replay.body["data"]["setTask"]["idCode"], first.body["data"]["setTask"]["idCode"]);

    json changed = vars;
    changed["name"] = "Overwritten";
    EXPECT_EQ(set_task(ada, changed).error(), "A task with this id already exists");
    // Bob is a member of the space and sends identical content, yet he is refused: a replay counts
    // only for the person who created the task.
    EXPECT_EQ(set_task(bob, vars).error(), "A task with this id already exists");
    EXPECT_EQ(value("SELECT name FROM tasks WHERE id = ?1", "cid0000000000000000000001"), "Original");
    EXPECT_EQ(value("SELECT author_id FROM tasks WHERE id = ?1", "cid0000000000000000000001"), id_of(ada));
    EXPECT_EQ(value("SELECT last_code FROM projects WHERE id = ?1", s.id), "1");  // the replay took no code
}

// Four threads create five tasks each in one space, so the codes must come out as 1 to 20.
TEST_F(TasksTest, ConcurrentCreationHandsOutEachCodeOnce) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    constexpr int kThreads = 4;
    constexpr int kEach = 5;
    // One list per thread, all made before the threads start, so each thread appends to its own
    // list without a lock.
    std::vector<std::vector<std::string>> codes(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because the threads are joined before those locals
        // end.
        threads.emplace_back([&, t] {
            asio::io_context own;  // each thread its own connection
            for (int i = 0; i < kEach; ++i) {
                beast::tcp_stream stream(own);
                stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
                bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/", 11};
                req.set(bhttp::field::host, "localhost");
                req.set(bhttp::field::content_type, "application/json");
                req.set(bhttp::field::cookie, ada.header());
                req.body() = json{{"query", "mutation($p:ID){setTask(name:\"x\",project:$p){idCode}}"}, {"variables", {{"p", s.id}}}}.dump();
                req.prepare_payload();
                bhttp::write(stream, req);
                beast::flat_buffer buffer;
                bhttp::response<bhttp::string_body> res;
                bhttp::read(stream, buffer, res);
                auto body = json::parse(res.body());
                // A failed creation is only left out here; it shows up below as a count under 20.
                if (body.contains("data") && body["data"]["setTask"].is_object()) {
                    codes[static_cast<std::size_t>(t)].push_back(body["data"]["setTask"]["idCode"]);
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    std::set<std::string> all;
    std::size_t count = 0;
    for (const auto& c : codes) {
        count += c.size();
        all.insert(c.begin(), c.end());
    }
    // The three checks differ: the count shows that no request failed, the set size that no code
    // came twice, and the loop that the sequence has no gap.
    EXPECT_EQ(count, static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(all.size(), count);  // no code handed out twice
    for (int code = 1; code <= kThreads * kEach; ++code) EXPECT_TRUE(all.count(std::to_string(code))) << code;
}

TEST_F(TasksTest, AuthorFromSessionAndAssigneesAlwaysFollow) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    join(bob, team_of(ada));
    auto s = space(team_of(ada), {id_of(ada), id_of(bob)});
    auto t = task(ada, {{"project", s.id}, {"users", {id_of(bob)}}});
    EXPECT_EQ(t["author"]["id"], id_of(ada));
    EXPECT_EQ(t["stateProject"]["value"], "Backlog");  // the default state
    std::vector<std::string> both{id_of(ada), id_of(bob)};
    // The comparison goes by position, so the expected ids are put in ascending order, whatever
    // ids the two people got.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(ref_ids(t["followers"]), both);

    // An assignee cannot stop following; anyone else can.
    EXPECT_EQ(gql(&bob, "mutation($t:ID!){unfollowTask(task:$t){id}}", {{"t", t["id"]}}).error(), "Assigned users can't unsubscribe");
    auto unfollowed = gql(&ada, "mutation($t:ID!){unfollowTask(task:$t){followers{id}}}", {{"t", t["id"]}});
    EXPECT_EQ(ref_ids(unfollowed.body["data"]["unfollowTask"]["followers"]), std::vector<std::string>{id_of(bob)});

    // Re-assigning adds the new assignee to the followers.
    auto edited = edit(ada, t["id"], {{"users", {id_of(ada)}}});
    ASSERT_EQ(edited.error(), "");
    EXPECT_EQ(ref_ids(edited.body["data"]["ediTask"]["followers"]), both);
}

TEST_F(TasksTest, NewSubtaskGoesAfterItsSiblingsAndADuplicateRightAfterItsSource) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    auto parent = task(ada, {{"project", s.id}});
    auto first = task(ada, {{"project", s.id}, {"parentTask", parent["id"]}});
    auto second = task(ada, {{"project", s.id}, {"parentTask", parent["id"]}});
    // No position was sent for either subtask: the first gets 1 and the next goes one further, to
    // 2.
    EXPECT_EQ(first["userPosition"], 1.0);
    EXPECT_EQ(second["userPosition"], 2.0);

    // Explicit positions 1 and 2 leave a known gap for the copy of the first task to land in.
    auto a = task(ada, {{"project", s.id}, {"stateProject", s.states[1]}, {"positionSection", 1.0}});
    auto b = task(ada, {{"project", s.id}, {"stateProject", s.states[1]}, {"positionSection", 2.0}});
    auto copy = gql(&ada, "mutation($id:ID,$t:ID!){duplicateTask(id:$id,task:$t){id idCode positionSection}}",
                    {{"id", "ccopy00000000000000000001"}, {"t", a["id"]}});
    ASSERT_EQ(copy.error(), "");
    double position = copy.body["data"]["duplicateTask"]["positionSection"];
    // Only the order is fixed, not the exact number: any value strictly between the two neighbours
    // puts the copy right after its source.
    EXPECT_GT(position, 1.0);
    EXPECT_LT(position, 2.0);
    EXPECT_NE(copy.body["data"]["duplicateTask"]["idCode"], a["idCode"]);
    auto column = list(ada, {{"project", s.id}, {"stateProject", s.states[1]}});
    EXPECT_EQ(ids(column), (std::vector<std::string>{a["id"], "ccopy00000000000000000001", b["id"]}));
}

}  // namespace
}  // namespace qv::testing
