#pragma once
// The Task record as the schema shapes it, read from the store. Nested records are references
// (`{ "id": … }`), except the state (id, value, icon, position) and the parent (id, name).
// Computed lists that only the single-task view asks for (links, subtasks) are field
// resolvers, see task_fields.cpp.
// Threading: each call uses the Database it is given.

#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/database.h"

namespace qv::tasks {

// The task whatever its deletion state; nullopt when no such row.
std::optional<nlohmann::json> task_record(storage::Database& db, const std::string& task_id);
// Which members a caller needs, by name; empty for all. The id is always there: field
// resolvers find the task by it.
using TaskAsks = std::function<bool(std::string_view member)>;
// Records of `ids` in the given order; missing ones are left out. A page answered to one
// selection can leave out what it does not ask for; records published or kept must be whole.
std::vector<nlohmann::json> task_records(storage::Database& db, const std::vector<std::string>& ids,
                                         const TaskAsks& asks = {});
nlohmann::json time_entry_record(storage::Database& db, const std::string& entry_id);

// The few columns the write paths check.
struct TaskRow {
    std::string id;
    std::string project_id;
    std::string state_id;
    std::string parent_id;
    std::string author_id;
    std::string deadline;
    std::string recurrent_frequency;
    std::int64_t recurrent_amount = 0;
    std::string recurrence_next_id;
    std::string create_digest;
    bool is_template = false;
    bool deleted = false;
};
std::optional<TaskRow> find_task(storage::Database& db, const std::string& task_id);

}  // namespace qv::tasks
