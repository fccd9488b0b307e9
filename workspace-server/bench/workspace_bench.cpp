// Per-request cost of the operations as the web client sends them, through the real
// workspace (compiled-in schema, resolvers, SQLite store, live-update bus) over the seeded
// database of 10,000 tasks: request body parsing, GraphQL parse + validate, execution with its
// SQL, and serialization. No sockets: the HTTP side is measured with wrk.
//
// "uncached" sends a document the engine has not seen (a distinct trailing comment each time),
// so parse and validate run on every request; "cached" repeats one document, as a client
// does, which the engine's document cache serves.
//
// Environment: QV_BENCH_DB, the seeded file (made by workspace_bench_seed when missing);
// QV_BENCH_OPS, the operations written by client_operations.mjs. The database is copied to a
// temporary folder first, so the write benchmark never changes the seeded file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/secrets.h"
#include "app/workspace.h"
#include "bench_seed.h"
#include "storage/store.h"

namespace {

using nlohmann::json;

struct Fixture {
    std::filesystem::path dir;
    qv::bench::BenchWorkspace ids;
    qv::app::Workspace workspace;
    qv::graphql::RequestContext context;
    json operations;
};

Fixture* fixture = nullptr;

std::string env_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

qv::Status set_up(Fixture& f) {
    std::filesystem::path seeded = env_or("QV_BENCH_DB", "/tmp/qv-bench/workspace.sqlite3");
    if (!std::filesystem::exists(seeded)) {
        std::filesystem::create_directories(seeded.parent_path());
        if (auto s = qv::bench::seed_bench_workspace(seeded, 10'000); !s) return qv::Error{s.error()};
    }
    std::ifstream ops(env_or("QV_BENCH_OPS", "/tmp/qv-bench/operations.json"));
    if (!ops) return qv::Error{"QV_BENCH_OPS: run client_operations.mjs first"};
    f.operations = json::parse(ops);

    f.dir = std::filesystem::temp_directory_path() / ("qv-bench-" + qv::app::random_hex(6));
    std::filesystem::create_directories(f.dir);
    std::filesystem::copy_file(seeded, f.dir / "workspace.sqlite3");
    auto store = qv::storage::Store::open(f.dir / "workspace.sqlite3");
    if (!store) return qv::Error{store.error()};
    auto db = (*store)->connection();
    if (!db) return qv::Error{db.error()};
    auto ids = qv::bench::read_bench_workspace(**db);
    if (!ids) return qv::Error{ids.error()};
    f.ids = *ids;
    qv::Settings settings;
    settings.data_dir = f.dir;
    auto workspace = qv::app::build_workspace(settings, *store, qv::app::random_hex(32));
    if (!workspace) return qv::Error{workspace.error()};
    f.workspace = std::move(workspace.value());
    f.context.viewer = qv::graphql::Viewer{f.ids.user_id, f.ids.team_id};
    f.context.services.put(f.workspace.store.get());
    f.context.services.put<qv::graphql::QueryScope>(f.workspace.store.get());
    f.context.services.put(f.workspace.bus.get());
    f.context.services.put(f.workspace.accounts.get());
    return qv::ok_status();
}

// Client-chosen ids: a random part per process, so runs on the same file never collide, and
// the request count.
std::string client_id(const char* prefix, std::int64_t n) {
    static const std::string run = qv::app::random_hex(4);
    std::ostringstream id;
    id << prefix << run << std::hex << n;
    return id.str();
}

json variables_for(const std::string& operation, std::int64_t n) {
    const auto& w = fixture->ids;
    if (operation == "GetTasksNew") return {{"project", w.space_id}, {"first", 50}, {"skip", 0}};
    if (operation == "SetMessage") {
        // What the space chat's composer sends: a client-chosen id and the text.
        return {{"id", client_id("cmsg", n)}, {"body", "Benchmark message " + std::to_string(n)}, {"project", w.space_id},
                {"type", "text"}};
    }
    if (operation == "SetTask") {
        // What the board's quick-add sends: a client-chosen id, the column's state, the creator assigned.
        const std::string id = client_id("cbench", n);
        return {{"id", id}, {"name", "Benchmark task " + std::to_string(n)}, {"project", w.space_id},
                {"stateProject", w.states[1]}, {"users", json::array({w.user_id})}, {"positionSection", -1.0 * static_cast<double>(n)},
                {"tags", json::array({w.tags[0]})}, {"priority", 2}};
    }
    return json::object();
}

void run(benchmark::State& state, const std::string& operation, bool cached) {
    // The body as a client sends it, {"query":…,"operationName":…,"variables":…}, put together
    // from its parts: serialising the document is the client's work, not the server's, and the
    // reference run builds its bodies the same way.
    const std::string query = json(fixture->operations.at(operation).get<std::string>()).dump();
    const std::string open_query = "{\"query\":" + query.substr(0, query.size() - 1);
    const std::string after_query = "\",\"operationName\":" + json(operation).dump() + ",\"variables\":";
    // Google Benchmark calls this several times per case: the count goes on across calls, so
    // ids and uncached documents never repeat within the process.
    static std::int64_t sent = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::int64_t n = ++sent;
        // An uncached document differs by a trailing comment (JSON-escaped: "\n# …").
        std::string body = open_query;
        if (!cached) body += "\\n# " + std::to_string(n);
        body += after_query;
        body += variables_for(operation, n).dump();
        body += '}';
        auto response = fixture->workspace.engine->handle_http(body, fixture->context);
        bytes = response.body.size();
        if (response.body.find("\"errors\"") != std::string::npos) {
            state.SkipWithError(response.body.substr(0, 300).c_str());
            break;
        }
        benchmark::DoNotOptimize(response.body.data());
    }
    state.counters["response_bytes"] = static_cast<double>(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture f;
    if (auto s = set_up(f); !s) {
        std::fprintf(stderr, "workspace_bench: %s\n", s.error().c_str());
        return 1;
    }
    fixture = &f;
    for (const char* operation : {"GetTasksNew", "GetProjects", "SetMessage", "SetTask"}) {
        for (bool cached : {false, true}) {
            std::string name = std::string(operation) + (cached ? "/cached" : "/uncached");
            benchmark::RegisterBenchmark(name.c_str(), [operation, cached](benchmark::State& s) { run(s, operation, cached); })
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(f.dir, ec);
    return 0;
}
