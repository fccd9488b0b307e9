/*
 * Checks argument values and writes them to one task: its own columns, its assignees, tags and
 * files, its list and its parent. The setters share no state beyond the database passed in and can
 * fail after part of their work is written, so they rely on the caller's transaction to undo it.
 * Refusals carry text for the client, while database errors pass through unchanged. Completing a
 * task also leads to the creation of its next occurrence, which copies the stored row and then
 * links the old task to the new one.
 */
#include "tasks/task_writes.h"

#include <cmath>

#include "accounts/names.h"
#include "app/secrets.h"
#include "tasks/board_states.h"
#include "tasks/repetition.h"
#include "tasks/space_access.h"
#include "tasks/task_record.h"
#include "tasks/task_support.h"

namespace qv::tasks {
namespace {

constexpr std::size_t kMaxText = 2048;
constexpr std::size_t kMaxName = 500;
constexpr std::size_t kMaxRefs = 200;
constexpr std::int64_t kMaxRepeat = 1000;
constexpr std::int64_t kMaxLengthPart = 100000;

// Runs a statement that takes one or two text parameters. An empty `b` is not bound at all, and
// SQLite reads an unbound parameter as NULL, so a statement that uses ?2 sees NULL rather than an
// empty string.
Status run(storage::Database& db, const std::string& sql, const std::string& a, const std::string& b = {}) {
    auto q = db.prepare(sql);
    if (!q) return Error{q.error()};
    q->bind(1, a);
    if (!b.empty()) q->bind(2, b);
    return q->run();
}

bool hex_colour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (std::size_t i = 1; i < 7; ++i) {
        char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// An empty string counts as blank too, because the search then finds nothing and returns npos.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Binds one argument value to ?2 of an UPDATE of one column, after checking it.
Status set_column(storage::Database& db, const std::string& task_id, const char* column, const nlohmann::json& v,
                  const char* kind) {
    // A column name cannot be a bound parameter, so it is joined into the SQL. It must come from
    // the fixed table in apply_fields and never from the request.
    auto q = db.prepare(std::string("UPDATE tasks SET ") + column + " = ?2 WHERE id = ?1");
    if (!q) return Error{q.error()};
    q->bind(1, task_id);
    // Copied into a std::string so that the comparisons below compare text and not pointers.
    std::string k = kind;
    // An explicit null clears the column whatever its kind, except for the name, which a task must
    // keep.
    if (v.is_null()) {
        if (k == "name") return refusal("Task name cannot be empty");
        q->bind_null(2);
    } else if (k == "name" || k == "text" || k == "colour" || k == "date" || k == "frequency" || k == "bytes") {
        if (!v.is_string()) return refusal(std::string("Invalid ") + column);
        auto text = v.get<std::string>();
        if (k == "name" && (blank(text) || text.size() > kMaxName)) return refusal("Task name cannot be empty or longer than 500 characters");
        if (k == "text" && text.size() > kMaxText) return refusal(std::string("Too long: ") + column);
        if (k == "colour" && !hex_colour(text)) return refusal("Colours are # and six hexadecimal digits");
        if (k == "frequency" && !valid_frequency(text)) return refusal("Repetition is days, Weekly, Monthly or Yearly");
        q->bind(2, text);
    } else if (k == "priority" || k == "amount" || k == "flag") {
        // Booleans pass as numbers here: true is stored as 1 and false as 0. A fraction such as
        // 1.5 is refused, not rounded.
        if (!v.is_number_integer() && !v.is_boolean()) return refusal(std::string("Invalid ") + column);
        std::int64_t n = v.is_boolean() ? (v.get<bool>() ? 1 : 0) : v.get<std::int64_t>();
        if (k == "priority" && (n < 0 || n > 3)) return refusal("Priority is 0 to 3");
        if (k == "amount" && (n < 1 || n > kMaxRepeat)) return refusal("Repeat every 1 to 1000");
        q->bind(2, n);
    } else if (k == "position") {
        // Positions may be fractional, so a task can be placed between neighbours at 1 and 2 with
        // 1.5. Values that are not finite have no place in an ordering and are refused.
        if (!v.is_number() || !std::isfinite(v.get<double>())) return refusal(std::string("Invalid ") + column);
        q->bind(2, v.get<double>());
    }
    return q->run();
}

// Writes all four parts together. Null clears them all; otherwise a part that is missing or not an
// integer becomes 0, so {"hours": 2} stores 0 minutes, 2 hours, 0 days and 0 weeks, replacing
// whatever was there.
Status set_length(storage::Database& db, const std::string& task_id, const nlohmann::json& v) {
    auto q = db.prepare(
        "UPDATE tasks SET length_minutes = ?2, length_hours = ?3, length_days = ?4, length_weeks = ?5 WHERE id = ?1");
    if (!q) return Error{q.error()};
    q->bind(1, task_id);
    // Parameter 1 is the task id, so the parts take 2 to 5 and must be listed in the order of the
    // SET clause.
    int index = 2;
    for (const char* part : {"minutes", "hours", "days", "weeks"}) {
        if (v.is_null()) {
            q->bind_null(index++);
            continue;
        }
        auto it = v.find(part);
        std::int64_t n = it != v.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
        if (n < 0 || n > kMaxLengthPart) return refusal("Estimates are whole non-negative numbers");
        q->bind(index++, n);
    }
    return q->run();
}

// Tags and lists share one table and differ only by is_sprint, so the flag stops a list from being
// used as a tag and the reverse. Deleted rows do not match.
bool tag_in_space(storage::Database& db, const std::string& tag, const std::string& project, bool sprint) {
    auto q = db.prepare("SELECT 1 FROM tags WHERE id = ?1 AND project_id = ?2 AND is_sprint = ?3 AND deleted_at IS NULL");
    return q && q->bind(1, tag).bind(2, project).bind(3, std::int64_t{sprint ? 1 : 0}).step();
}

// Creates the next occurrence of a repeating task. It does nothing, and still succeeds, when the
// task is gone, does not repeat, is a template or already has a successor.
Status spawn_next(storage::Database& db, const std::string& task_id, std::vector<std::string>& created) {
    auto row = find_task(db, task_id);
    if (!row || row->recurrent_frequency.empty() || !row->recurrence_next_id.empty() || row->is_template) return ok_status();
    // The next deadline is counted from the old deadline, not from the moment of completion; only
    // a task without a deadline counts from now. A deadline that cannot be parsed ends the work
    // here without an error.
    auto base = row->deadline.empty() ? std::optional<std::int64_t>(now_ms()) : graphql::parse_iso8601(row->deadline);
    if (!base) return ok_status();
    auto next = next_deadline(*base, row->recurrent_frequency, std::max<std::int64_t>(row->recurrent_amount, 1));
    if (!next) return ok_status();
    std::string id = app::new_server_id();
    // The code is taken only after the checks above, so a task that gets no successor uses up no
    // number.
    auto code = allocate_code(db, row->project_id);
    if (!code) return Error{code.error()};
    std::string now = now_iso();
    // The row is copied inside the database from the old task. Id, code, state, deadline and both
    // timestamps are new, and is_template is 0. The repetition columns are copied, so the new task
    // repeats in its turn. Columns not listed, such as completed_at and recurrence_next_id, take
    // their defaults.
    auto insert = db.prepare(
        "INSERT INTO tasks (id, project_id, id_code, name, description, preview, color, logo, cover, state_id, sprint_id, "
        "author_id, priority, deadline, length_minutes, length_hours, length_days, length_weeks, position_section, "
        "position_duedate, position_asignee, user_position, parent_id, recurrent_frequency, recurrent_amount, is_template, "
        "created_at, updated_at) "
        "SELECT ?2, project_id, ?3, name, description, preview, color, logo, cover, NULLIF(?4, ''), sprint_id, author_id, "
        "priority, ?5, length_minutes, length_hours, length_days, length_weeks, position_section, position_duedate, "
        "position_asignee, user_position, parent_id, recurrent_frequency, recurrent_amount, 0, ?6, ?6 FROM tasks WHERE id = ?1");
    if (!insert) return Error{insert.error()};
    insert->bind(1, task_id).bind(2, id).bind(3, *code).bind(4, default_state(db, row->project_id))
        .bind(5, graphql::format_iso8601(*next)).bind(6, now);
    if (auto s = insert->run(); !s) return s;
    // In each statement ?1 is the old task and ?2 the new one. The last one records the successor,
    // which is what makes a later call for the old task return early. Rows of task_files are not
    // carried over.
    for (const char* sql : {"INSERT INTO task_assignees (task_id, user_id) SELECT ?2, user_id FROM task_assignees WHERE task_id = ?1",
                            "INSERT INTO task_followers (task_id, user_id) SELECT ?2, user_id FROM task_followers WHERE task_id = ?1",
                            "INSERT INTO task_tags (task_id, tag_id) SELECT ?2, tag_id FROM task_tags WHERE task_id = ?1",
                            "UPDATE tasks SET recurrence_next_id = ?2 WHERE id = ?1"}) {
        if (auto s = run(db, sql, task_id, id); !s) return s;
    }
    created.push_back(id);
    return ok_status();
}

}  // namespace

// Raises the counter and reads it back in one statement, so there is no gap between reading and
// writing: a last_code of 41 becomes 42 and the result is "42".
Result<std::string> allocate_code(storage::Database& db, const std::string& project_id) {
    auto q = db.prepare("UPDATE projects SET last_code = last_code + 1 WHERE id = ?1 RETURNING last_code");
    if (!q) return Error{q.error()};
    // No row and no database error means that the project id matched nothing. This is a plain
    // error, not a refusal, so failure_answer logs it and the client does not see the text.
    if (!q->bind(1, project_id).step()) return Error{q->error().empty() ? "no such space" : q->error()};
    std::string code = std::to_string(q->integer(0));
    q->reset();  // finish the statement so the transaction can commit
    return code;
}

// Walks the table below and writes one column for each argument present; absent ones stay as they
// are. The closing update then keeps the repetition pair consistent: a frequency sent without an
// amount gets 1 if none is stored, and clearing the frequency clears the amount.
Status apply_fields(storage::Database& db, const std::string& task_id, const nlohmann::json& args, bool creating) {
    struct Field {
        const char* arg;
        const char* column;
        const char* kind;
        bool create_only;
    };
    static constexpr Field kFields[] = {
        {"name", "name", "name", false},
        {"color", "color", "colour", false},
        {"logo", "logo", "text", false},
        {"cover", "cover", "text", false},
        {"priority", "priority", "priority", false},
        {"deadline", "deadline", "date", false},
        {"positionSection", "position_section", "position", false},
        {"positionDuedate", "position_duedate", "position", false},
        {"positionAsignee", "position_asignee", "position", false},
        {"recurrentFrequency", "recurrent_frequency", "frequency", false},
        {"recurrentAmount", "recurrent_amount", "amount", false},
        {"yjsState", "yjs_state", "bytes", true},
        {"isTemplate", "is_template", "flag", true},
    };
    for (const auto& f : kFields) {
        auto it = args.find(f.arg);
        // Fields meant for creation are skipped silently on an edit, not refused.
        if (it == args.end() || (f.create_only && !creating)) continue;
        // A null here counts as not sent, so the column keeps the value the row was created with.
        if (f.create_only && it->is_null()) continue;
        if (auto s = set_column(db, task_id, f.column, *it, f.kind); !s) return s;
    }
    // The length covers four columns, so it does not fit the table of single columns above.
    if (auto it = args.find("length"); it != args.end()) {
        if (auto s = set_length(db, task_id, *it); !s) return s;
    }
    // A repetition always has an interval; without one it repeats every step.
    return run(db,
               "UPDATE tasks SET recurrent_amount = CASE WHEN recurrent_frequency IS NULL THEN NULL "
               "ELSE COALESCE(recurrent_amount, 1) END WHERE id = ?1",
               task_id);
}

// Replaces the whole set, so an empty list leaves the task without assignees. Followers are only
// added: someone who is no longer assigned keeps following the task. `project_id` must be the
// task's own project, since membership is checked against it.
Status set_assignees(storage::Database& db, const std::string& task_id, const std::string& project_id,
                     const std::vector<std::string>& users) {
    if (users.size() > kMaxRefs) return refusal("Too many assignees");
    for (const auto& user : users) {
        if (!is_space_member(db, project_id, user)) return refusal("Assignees must be members of the space");
    }
    if (auto s = run(db, "DELETE FROM task_assignees WHERE task_id = ?1", task_id); !s) return s;
    for (const auto& user : users) {
        if (auto s = run(db, "INSERT INTO task_assignees (task_id, user_id) VALUES (?1, ?2)", task_id, user); !s) return s;
        if (auto s = add_follower(db, task_id, user); !s) return s;
    }
    return ok_status();
}

// Replaces the whole set; an empty list removes all tags. The false passed to tag_in_space means
// that the id of a list is refused here.
Status set_tags(storage::Database& db, const std::string& task_id, const std::string& project_id,
                const std::vector<std::string>& tags) {
    if (tags.size() > kMaxRefs) return refusal("Too many tags");
    for (const auto& tag : tags) {
        if (!tag_in_space(db, tag, project_id, false)) return refusal("Tags must belong to the task's space");
    }
    if (auto s = run(db, "DELETE FROM task_tags WHERE task_id = ?1", task_id); !s) return s;
    for (const auto& tag : tags) {
        if (auto s = run(db, "INSERT INTO task_tags (task_id, tag_id) VALUES (?1, ?2)", task_id, tag); !s) return s;
    }
    return ok_status();
}

// A task lists only live files of its own team: otherwise anyone could pin another team's file
// to a task of theirs and have it shown as an attachment.
namespace {
// The file and the project must both exist and have the same team_id; if either row is missing,
// the join gives no row and the answer is false.
bool file_of_team(storage::Database& db, const std::string& file, const std::string& project) {
    auto q = db.prepare(
        "SELECT 1 FROM files f JOIN projects p ON p.id = ?2 "
        "WHERE f.id = ?1 AND f.team_id = p.team_id AND f.deleted_at IS NULL");
    return q && q->bind(1, file).bind(2, project).step();
}
}  // namespace

Status set_files(storage::Database& db, const std::string& task_id, const std::string& project_id,
                 const std::vector<std::string>& files) {
    if (files.size() > kMaxRefs) return refusal("Too many files");
    for (const auto& file : files) {
        if (!valid_id(file)) return refusal("Invalid file id");
        if (!file_of_team(db, file, project_id)) return refusal("Files must belong to the task's team");
    }
    if (auto s = run(db, "DELETE FROM task_files WHERE task_id = ?1", task_id); !s) return s;
    // Positions follow the order of the argument: the first file gets 0, the second 1. Sending the
    // same files in another order therefore reorders them.
    std::int64_t position = 0;
    for (const auto& file : files) {
        auto q = db.prepare("INSERT INTO task_files (task_id, file_id, position) VALUES (?1, ?2, ?3)");
        if (!q) return Error{q.error()};
        if (auto s = q->bind(1, task_id).bind(2, file).bind(3, position++).run(); !s) return s;
    }
    return ok_status();
}

Status set_sprint(storage::Database& db, const std::string& task_id, const std::string& project_id,
                  const std::string& sprint_id) {
    if (!sprint_id.empty() && !tag_in_space(db, sprint_id, project_id, true)) {
        return refusal("The list must belong to the task's space");
    }
    // For an empty id, run leaves ?2 unbound, so the column becomes NULL and the task is in no
    // list.
    return run(db, "UPDATE tasks SET sprint_id = NULLIF(?2, '') WHERE id = ?1", task_id, sprint_id.empty() ? "" : sprint_id);
}

Status set_parent(storage::Database& db, const std::string& task_id, const std::string& project_id,
                  const std::string& parent_id) {
    // Only the link is removed; user_position keeps the value it had under the old parent.
    if (parent_id.empty()) return run(db, "UPDATE tasks SET parent_id = NULL WHERE id = ?1", task_id);
    // Walk up from the new parent: reaching this task would close a cycle.
    std::string at = parent_id;
    for (int depth = 0; !at.empty(); ++depth) {
        // If B is already a child of A, giving A the parent B visits B, then A, and is refused.
        // The depth limit ends the walk even if stored parents already form a loop that does not
        // include this task.
        if (at == task_id || depth > 1000) return refusal("A task cannot be its own ancestor");
        auto row = find_task(db, at);
        if (!row || row->deleted || row->project_id != project_id) return refusal("The parent must be a task of the same space");
        at = row->parent_id;
    }
    // With siblings up to position 4 the task gets 5, and with none it gets 1. Setting the parent
    // it already has matches no row, so its place is kept. IS NOT also holds for a NULL parent_id,
    // where <> would not match.
    auto q = db.prepare(
        "UPDATE tasks SET parent_id = ?2, user_position = "
        "(SELECT COALESCE(MAX(user_position), 0) + 1 FROM tasks WHERE parent_id = ?2 AND id <> ?1 AND deleted_at IS NULL) "
        "WHERE id = ?1 AND parent_id IS NOT ?2");
    if (!q) return Error{q.error()};
    return q->bind(1, task_id).bind(2, parent_id).run();
}

Status add_follower(storage::Database& db, const std::string& task_id, const std::string& user_id) {
    return run(db, "INSERT OR IGNORE INTO task_followers (task_id, user_id) VALUES (?1, ?2)", task_id, user_id);
}

// The other setters here leave updated_at alone, so a write that should show as a change has to
// call this as well.
Status touch(storage::Database& db, const std::string& task_id) {
    return run(db, "UPDATE tasks SET updated_at = ?2 WHERE id = ?1", task_id, now_iso());
}

// Acts only when the finishing state is entered or left. Reopening clears the stamp but keeps the
// link to the successor, so completing the task again stamps a new time without creating a second
// occurrence.
Status apply_completion(storage::Database& db, const std::string& task_id, bool was_done, bool is_done,
                        std::vector<std::string>& created) {
    if (is_done == was_done) return ok_status();
    if (!is_done) return run(db, "UPDATE tasks SET completed_at = NULL WHERE id = ?1", task_id);
    if (auto s = run(db, "UPDATE tasks SET completed_at = ?2 WHERE id = ?1", task_id, now_iso()); !s) return s;
    return spawn_next(db, task_id, created);
}

}  // namespace qv::tasks
