#pragma once
// The benchmark workspace: one team, a signed-up user and a teammate, eight spaces, and one
// space ("Bench") holding `task_count` tasks with assignees, followers, tags, lists, deadlines
// and subtasks, written straight into a SQLite file so every benchmark (C++, HTTP, graphql-js)
// reads the same data.
// Threading: single-threaded; opens its own connection to the file.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/database.h"
#include "util/result.h"

namespace qv::bench {

inline constexpr const char* kBenchEmail = "bench@quorvane.local";
// A benchmark account on a throw-away database; never a real deployment's password.
inline constexpr const char* kBenchPassword = "bench-password-not-secret";

struct BenchWorkspace {
    std::string team_id;
    std::string user_id;
    std::string teammate_id;
    std::string space_id;
    std::vector<std::string> states;
    std::vector<std::string> tags;
    std::vector<std::string> lists;

    [[nodiscard]] nlohmann::json to_json() const;
};

// Creates `file` (which must not exist yet) and fills it.
Result<BenchWorkspace> seed_bench_workspace(const std::filesystem::path& file, int task_count);
// The ids of a workspace seeded before.
Result<BenchWorkspace> read_bench_workspace(storage::Database& db);

}  // namespace qv::bench
