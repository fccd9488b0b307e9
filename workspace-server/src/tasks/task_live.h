#pragma once
// Live updates of tasks on the "subTask" topic. Each published record carries its audience
// (the members of the task's space) and its team, which the subscription checks per viewer;
// neither reaches clients, as no selection names them.
// Threading: call after the write has committed, on the writer's thread.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "live/bus.h"
#include "storage/database.h"

namespace qv::tasks {

// Publishes the task as stored now. `previous_project` names the space a task just left:
// its members who are not in the new space receive the task as deleted, so it leaves
// their boards. Returns the record as read (nullopt when there is no such task): it still
// answers the write, since the audience and team it now carries are named by no selection,
// and it saves reading the task again.
std::optional<nlohmann::json> publish_task(live::Bus& bus, storage::Database& db, const std::string& task_id,
                  const std::string& previous_project = {});

}  // namespace qv::tasks
