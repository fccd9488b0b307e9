#pragma once
// Tasks that a change of a state, tag or list rewrites. They are collected inside the writing
// transaction, before the rows change (afterwards nothing tells them apart), and published on
// "subTask" once it has committed, so that every viewer's board drops the stale copies.
// Threading: each call uses the Database it is given; publish on the writer's thread.

#include <string>
#include <vector>

#include "live/bus.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::spaces {

// Live tasks in the state `state_id`.
Result<std::vector<std::string>> tasks_in_state(storage::Database& db, const std::string& state_id);
// Live tasks that carry the tag `tag_id`, as their list or among their tags.
Result<std::vector<std::string>> tasks_with_tag(storage::Database& db, const std::string& tag_id);

// Each task as stored now, to the members of its space.
void publish_tasks(live::Bus& bus, storage::Database& db, const std::vector<std::string>& task_ids);

}  // namespace qv::spaces
