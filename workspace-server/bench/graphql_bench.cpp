// Cost of one GraphQL request for a task list of 50 records, the most common read of the
// client: parse + validate + execute + serialize, with and without the document cache.

#include <benchmark/benchmark.h>

#include <string>

#include "graphql/engine.h"

namespace {

using json = nlohmann::json;

// Task.unread has no key of that name in the test records; the resolver in make_engine works it
// out per viewer.
constexpr const char* kSchema = R"(
scalar DateTime
type User { id: ID! isAuth: Boolean }
type Tag { id: ID! }
type File { id: ID! }
type Project { id: ID! }
type StateProject { id: ID! icon: Int value: String position: Int }
type ParentTask { id: ID! name: String }
type Task {
  id: ID! idCode: String name: String color: String positionSection: Float
  positionDuedate: Float positionAsignee: Float userPosition: Float updatedAt: DateTime
  deadline: DateTime parentTask: ParentTask sprint: Tag tags: [Tag] priority: Int
  stateProject: StateProject files: [File] users: [User] followers: [User] project: Project
  completedAt: DateTime recurrentFrequency: String recurrentAmount: Int createdAt: DateTime
  unread: Int isTemplate: Boolean deletedAt: DateTime
}
type Query {
  getTasksNew(project: ID, stateProject: ID, assignees: [ID], duedate: String, first: Int,
              skip: Int, sort: String, sortDirection: String, name: String): [Task]
}
)";

// Asks for each Task field through a fragment, so resolving the spread is part of the measured
// cost.
constexpr const char* kQuery = R"(
query GetTasksNew($project: ID, $stateProject: ID, $assignees: [ID], $duedate: String,
                  $first: Int, $skip: Int, $sort: String, $sortDirection: String, $name: String) {
  getTasksNew(project: $project, stateProject: $stateProject, assignees: $assignees,
              duedate: $duedate, first: $first, skip: $skip, sort: $sort,
              sortDirection: $sortDirection, name: $name) {
    ...TaskFields
  }
}
fragment TaskFields on Task {
  id idCode name color positionSection positionDuedate positionAsignee userPosition updatedAt
  deadline parentTask { id name } sprint { id } tags { id } priority
  stateProject { id icon value } files { id } users { id } followers { id } project { id }
  completedAt recurrentFrequency recurrentAmount createdAt unread isTemplate deletedAt
}
)";

// Keys carry the schema's field names, as unread is the only Task field given a resolver. Nulls,
// nested objects, empty lists and names with quotes give serialization varied work.
std::vector<json> make_tasks() {
    std::vector<json> tasks;
    for (int i = 0; i < 50; ++i) {
        // Counting from 1000 keeps the suffix at four digits, so each id has 24 characters: i = 7
        // ends in 1007.
        std::string id = "64b7f0c2a1b2c3d4e5f6" + std::to_string(1000 + i);
        tasks.push_back({{"id", id},
                         {"idCode", std::to_string(i)},
                         {"name", "Task number " + std::to_string(i) + " with a \"quoted\" word"},
                         {"color", "#D5E1E4"},
                         {"positionSection", i * 1.5},
                         {"positionDuedate", i * 2.0},
                         {"positionAsignee", i * 0.5},
                         {"userPosition", 0.0},
                         {"updatedAt", "2024-05-01T09:30:00.000Z"},
                         {"deadline", nullptr},
                         {"parentTask", nullptr},
                         {"sprint", {{"id", "sprint1"}}},
                         {"tags", json::array({{{"id", "tag1"}}, {{"id", "tag2"}}})},
                         {"priority", i % 4},
                         {"stateProject", {{"id", "state1"}, {"icon", 132}, {"value", "Open"}}},
                         {"files", json::array()},
                         {"users", json::array({{{"id", "user1"}}})},
                         {"followers", json::array({{{"id", "user1"}}, {{"id", "user2"}}})},
                         {"project", {{"id", "project1"}}},
                         {"completedAt", nullptr},
                         {"recurrentFrequency", nullptr},
                         {"recurrentAmount", nullptr},
                         {"createdAt", "2024-04-01T08:00:00.000Z"},
                         {"unread_by", {{"user1", 3}}},
                         {"isTemplate", false},
                         {"deletedAt", nullptr}});
    }
    return tasks;
}

std::unique_ptr<qv::graphql::Engine> make_engine(std::size_t cache) {
    // Static because the results borrow these records, which must outlive the engines and their
    // requests. Both benchmarks share the one list, built on the first call.
    static const std::vector<json> tasks = make_tasks();
    auto schema = qv::graphql::Schema::from_sdl(kSchema);
    qv::graphql::Resolvers r(*schema);
    (void)r.query("getTasksNew", [](const qv::graphql::ResolveParams&) {
        // Arguments are ignored, so the answer is these 50 records whatever first and skip say.
        // Borrowing leaves the records uncopied, which keeps that copying out of the timings.
        std::vector<qv::graphql::FieldValue> items;
        items.reserve(tasks.size());
        for (const json& t : tasks) {
            items.push_back(qv::graphql::FieldValue::borrow(t));
        }
        return qv::graphql::FieldValue::list(std::move(items));
    });
    (void)r.field("Task", "unread", [](const qv::graphql::ResolveParams& p) {
        // The key must exist, as operator[] on a const json does not add it. user1 finds 3; a
        // viewer without an entry gets 0. The number is a temporary, so the result owns it.
        const json& by = p.parent["unread_by"];
        return qv::graphql::FieldValue::own(by.value(p.viewer()->user_id, 0));
    });
    return std::make_unique<qv::graphql::Engine>(std::move(r), qv::graphql::Limits{}, cache);
}

std::string body() {
    // Three of the nine declared variables are sent; the other arguments stay without a value.
    return json{{"query", kQuery},
                {"operationName", "GetTasksNew"},
                {"variables", {{"project", "project1"}, {"first", 50}, {"skip", 0}}}}
        .dump();
}

// Engine, request text and viewer are made once, outside the timed loop. The same text is sent on
// each pass, so with a cache only the first pass has to parse it, while cache = 0 repeats that
// work every time.
void run(benchmark::State& state, std::size_t cache) {
    auto engine = make_engine(cache);
    const std::string request = body();
    qv::graphql::RequestContext ctx;
    ctx.viewer = qv::graphql::Viewer{"user1", "team1"};
    std::size_t bytes = 0;
    for (auto _ : state) {
        qv::graphql::Response r = engine->handle_http(request, ctx);
        // Keeps the size of the last response. The two benchmarks should report the same number,
        // since the cache must not change the answer.
        bytes = r.body.size();
        // Marks the body as used, so the compiler cannot drop work whose result is otherwise
        // unread.
        benchmark::DoNotOptimize(r.body.data());
    }
    state.counters["response_bytes"] = static_cast<double>(bytes);
}

void BM_TaskList50_ParseValidateExecute(benchmark::State& state) { run(state, 0); }
void BM_TaskList50_CachedDocument(benchmark::State& state) { run(state, 16); }

BENCHMARK(BM_TaskList50_ParseValidateExecute);
BENCHMARK(BM_TaskList50_CachedDocument);

}  // namespace

BENCHMARK_MAIN();
