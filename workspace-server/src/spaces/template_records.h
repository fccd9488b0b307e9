#pragma once
// Template records: what a template holds, read back as the schema shapes it (tasks with their
// subtasks, lists, template spaces).
// Threading: each call uses the Database it is given.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "storage/database.h"

namespace qv::spaces {

std::optional<nlohmann::json> template_record(storage::Database& db, const std::string& template_id,
                                              const std::string& viewer_id);
// A task as a template shows it (its subtasks with it); nullopt when it does not exist.
std::optional<nlohmann::json> template_task_record(storage::Database& db, const std::string& task_id, bool with_subtasks);

}  // namespace qv::spaces
