// Creates the benchmark database (see bench_seed.h) and prints its ids as JSON:
//   workspace_bench_seed <file.sqlite3> [tasks=10000]
// An existing file is read, not re-seeded, so scripts can call this every run.
#include <cstdio>
#include <string>

#include "bench_seed.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.sqlite3> [tasks]\n", argv[0]);
        return 2;
    }
    std::filesystem::path file = argv[1];
    int tasks = argc > 2 ? std::stoi(argv[2]) : 10'000;
    auto workspace = [&]() -> qv::Result<qv::bench::BenchWorkspace> {
        if (!std::filesystem::exists(file)) return qv::bench::seed_bench_workspace(file, tasks);
        auto db = qv::storage::Database::open(file);
        if (!db) return qv::Error{db.error()};
        return qv::bench::read_bench_workspace(**db);
    }();
    if (!workspace) {
        std::fprintf(stderr, "%s\n", workspace.error().c_str());
        return 1;
    }
    std::printf("%s\n", workspace->to_json().dump().c_str());
    return 0;
}
