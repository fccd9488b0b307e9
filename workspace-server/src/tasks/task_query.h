#pragma once
// The task lists of boards and lists (`getTasksNew`): which tasks of which spaces match a
// column's arguments, in a deterministic order, one page at a time.
//
// Every input is bound as a parameter; the ORDER BY is chosen from a fixed whitelist.
// Threading: each call uses the Database it is given.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"
#include "util/result.h"

namespace qv::tasks {

struct TaskFilter {
    std::vector<std::string> projects;                   // the spaces searched (already access-checked)
    std::optional<std::string> state;
    std::optional<std::vector<std::string>> assignees;   // exact set; empty = unassigned
    std::optional<std::string> duedate;                  // a category or "recently"
    std::optional<std::string> name;                     // contains, any case
    std::optional<std::string> sort;
    std::optional<std::string> sort_direction;
    std::string time_zone;                               // IANA name; empty = UTC
    std::int64_t first = 1000;
    std::int64_t skip = 0;
    std::int64_t now_ms = 0;
};

// Ids of the matching tasks, page `skip`/`first`; a refusal for unknown categories, sorts
// or time zones.
Result<std::vector<std::string>> find_tasks(storage::Database& db, const TaskFilter& filter);
// Tasks of the given spaces whose chat someone wrote in or that the user follows, latest activity
// first (at most 500).
Result<std::vector<std::string>> chat_tasks(storage::Database& db, const std::vector<std::string>& projects,
                                            const std::string& user_id);

// `text` with LIKE's wildcards and the escape character escaped by '\'.
std::string like_escape(const std::string& text);

}  // namespace qv::tasks
