// A few example tasks so the demo workspace's boards are not empty on first sign-in.
#include "app/secrets.h"
#include "tasks/board_states.h"
#include "tasks/task_support.h"
#include "tasks/task_writes.h"
#include "tasks/tasks.h"

namespace qv::tasks {
namespace {

struct Example {
    const char* name;
    int state_index;  // among the space's states by position; clamped to the last
    int due_in_days;  // 0 for none
    int priority;     // -1 for none
};

// Indexes 0 to 2 spread the cards over three columns, and the negative due_in_days gives one
// example a deadline already past.
constexpr Example kExamples[] = {
    {"Welcome to your board", 0, 0, -1},
    {"Drag a card to another column", 0, 1, 1},
    {"Invite a teammate", 1, 3, 2},
    {"Plan the week", 1, 7, -1},
    {"Review last week's work", 2, -2, 3},
};

}  // namespace

// Fills only shared, untyped spaces of the team that have no task row at all. Soft-deleted tasks
// count as rows, so a second run adds nothing to a space already seeded or used. No transaction is
// opened here: an early error return leaves the rows inserted so far to the caller's transaction.
Status seed_demo_tasks(storage::Database& db, const std::string& team_id) {
    auto spaces = db.prepare(
        "SELECT p.id, COALESCE(p.author_id, (SELECT user_id FROM project_members WHERE project_id = p.id LIMIT 1)) "
        "FROM projects p WHERE p.team_id = ?1 AND p.deleted_at IS NULL AND p.type IS NULL AND p.is_personal = 0 "
        "AND NOT EXISTS (SELECT 1 FROM tasks t WHERE t.project_id = p.id) ORDER BY p.created_at, p.id");
    if (!spaces) return Error{spaces.error()};
    spaces->bind(1, team_id);
    // The spaces are collected before any insert, because the query tests the tasks table that the
    // loop below writes to.
    std::vector<std::pair<std::string, std::string>> targets;
    while (spaces->step()) targets.emplace_back(spaces->text(0), spaces->text(1));
    for (const auto& [project, author] : targets) {
        std::vector<std::string> states;
        auto q = db.prepare("SELECT id FROM states WHERE project_id = ?1 AND deleted_at IS NULL ORDER BY position, id");
        if (!q) return Error{q.error()};
        q->bind(1, project);
        while (q->step()) states.push_back(q->text(0));
        // Besides avoiding tasks without a column or author, this guards the clamp below: size() -
        // 1 on an empty list would wrap round to a huge index.
        if (states.empty() || author.empty()) continue;
        double position = 1;
        for (const auto& example : kExamples) {
            std::string id = app::new_server_id();
            auto code = allocate_code(db, project);
            if (!code) return Error{code.error()};
            // With two states, index 2 becomes 1, so the last example joins the second column.
            std::string state = states[std::min<std::size_t>(static_cast<std::size_t>(example.state_index), states.size() - 1)];
            std::string now = now_iso();
            auto insert = db.prepare(
                "INSERT INTO tasks (id, project_id, id_code, name, state_id, author_id, priority, deadline, color, "
                "position_section, position_duedate, position_asignee, created_at, updated_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '#D5E1E4', ?9, ?9, ?9, ?10, ?10)");
            if (!insert) return Error{insert.error()};
            // Parameters 7 and 8 are bound in the branches below, since each may be null.
            // Parameter 9 fills all three position columns.
            insert->bind(1, id).bind(2, project).bind(3, *code).bind(4, example.name).bind(5, state).bind(6, author)
                .bind(9, position).bind(10, now);
            if (example.priority >= 0) {
                insert->bind(7, std::int64_t{example.priority});
            } else {
                insert->bind_null(7);
            }
            if (example.due_in_days != 0) {
                // The LL suffix makes the product 64-bit, as 25 days in milliseconds already
                // exceed a 32-bit int. For -2 it subtracts 172,800,000 ms from now.
                insert->bind(8, graphql::format_iso8601(now_ms() + example.due_in_days * 86'400'000LL));
            } else {
                insert->bind_null(8);
            }
            if (auto s = insert->run(); !s) return s;
            if (auto s = set_assignees(db, id, project, {author}); !s) return s;
            std::vector<std::string> none;
            // Completion follows the column, not the example. done_state falls back to the last
            // state, so in a space with a single state all five tasks count as done.
            bool done = state == done_state(db, project);
            if (auto s = apply_completion(db, id, false, done, none); !s) return s;
            position += 1;
        }
    }
    return ok_status();
}

}  // namespace qv::tasks
