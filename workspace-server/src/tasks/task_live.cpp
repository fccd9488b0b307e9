/*
 * Reads the task back from the store, stamps it with its space's team and members and publishes
 * it, then tells those who lost sight of it through a move that it is deleted.
 */
#include "tasks/task_live.h"

#include <algorithm>

#include "tasks/space_access.h"
#include "tasks/task_record.h"
#include "tasks/task_support.h"

namespace qv::tasks {

std::optional<nlohmann::json> publish_task(live::Bus& bus, storage::Database& db, const std::string& task_id,
                                          const std::string& previous_project) {
    auto record = task_record(db, task_id);
    if (!record) return record;
    std::string project = (*record)["project"]["id"].get<std::string>();
    auto space = find_space(db, project);
    if (!space) return record;
    auto members = space_members(db, project);
    (*record)["_teamId"] = space->team_id;
    (*record)["_audience"] = members;
    bus.publish("subTask", *record);

    if (previous_project.empty() || previous_project == project) return record;
    std::vector<std::string> left;
    for (const auto& id : space_members(db, previous_project)) {
        // Members of both spaces are left out: the deletion is published second and would undo the
        // update they just got.
        if (std::find(members.begin(), members.end(), id) == members.end()) left.push_back(id);
    }
    if (left.empty()) return record;
    // A copy, so the returned record keeps its own project and deletedAt.
    auto gone = *record;
    gone["deletedAt"] = now_iso();
    gone["project"] = {{"id", previous_project}};
    gone["_audience"] = std::move(left);
    bus.publish("subTask", gone);
    return record;
}

}  // namespace qv::tasks
