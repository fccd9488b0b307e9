#pragma once
// The tasks domain: task lists and records, creating, editing, completing and repeating,
// deleting, duplicating, following, subtasks, time entries, the task report, linked
// resources, and the "subTask" live updates.
// Threading: registration happens once at start-up; resolvers run on request threads and use
// that thread's store connection.

#include <string>

#include "graphql/resolvers.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::tasks {

Status register_task_resolvers(graphql::Resolvers& resolvers);

// Groups of root fields, each registered by its own file.
Status register_task_reads(graphql::Resolvers& resolvers);
Status register_task_edits(graphql::Resolvers& resolvers);
Status register_task_changes(graphql::Resolvers& resolvers);
Status register_time_entries(graphql::Resolvers& resolvers);
Status register_task_links(graphql::Resolvers& resolvers);

// A handful of tasks in each shared space of `team_id` that has states and no tasks yet; nothing
// when the team has no spaces. Runs inside the caller's transaction.
Status seed_demo_tasks(storage::Database& db, const std::string& team_id);

}  // namespace qv::tasks
