#include "tasks/task_query.h"

#include <algorithm>
#include <cctype>

#include "graphql/datetime.h"
#include "tasks/task_support.h"
#include "tasks/time_zone.h"

namespace qv::tasks {
namespace {

constexpr std::int64_t kRecentlyMs = 30LL * 86'400'000;
constexpr std::size_t kMaxAssignees = 100;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// SQL and the values bound to its numbered parameters, in order.
struct Query {
    std::string sql;
    std::vector<std::string> values;
    std::string param(std::string value) {
        values.push_back(std::move(value));
        // Appended rather than "?" + std::to_string(…): GCC 12 at -O3 takes literal + temporary
        // for an overlapping memcpy (-Werror=restrict, GCC bug 105329).
        std::string placeholder = "?";
        placeholder += std::to_string(values.size());
        return placeholder;
    }
    std::string params(const std::vector<std::string>& list) {
        std::string out;
        for (const auto& v : list) out += (out.empty() ? "" : ", ") + param(v);
        return out;
    }
};

// The position field of the column's grouping: state columns and plain lists order by
// positionSection, due-date columns by positionDuedate, assignee columns by positionAsignee.
const char* position_column(const TaskFilter& f) {
    if (f.assignees) return "t.position_asignee";
    if (f.duedate && *f.duedate != "recently") return "t.position_duedate";
    return "t.position_section";
}

Result<std::string> order_by(const TaskFilter& f) {
    std::string direction = "ASC";
    if (f.sort_direction) {
        auto d = lower(*f.sort_direction);
        if (d == "desc" || d == "descending") {
            direction = "DESC";
        } else if (d != "asc" && d != "ascending" && !d.empty()) {
            return refusal("sortDirection is asc or desc");
        }
    }
    std::string position = std::string("COALESCE(") + position_column(f) + ", 1)";
    std::string key;
    std::string sort = f.sort ? *f.sort : std::string("default");
    if (sort == "default" || sort.empty()) {
        key = position + " " + direction;
    } else if (sort == "duedate") {
        key = "(t.deadline IS NULL) ASC, t.deadline " + direction;
    } else if (sort == "name") {
        key = "t.name COLLATE NOCASE " + direction;
    } else if (sort == "priority") {
        key = "COALESCE(t.priority, 1) " + direction;
    } else if (sort == "sprint") {
        key = "(t.sprint_id IS NULL) ASC, (SELECT name FROM tags WHERE id = t.sprint_id) COLLATE NOCASE " + direction;
    } else if (sort == "assignee") {
        key = "(SELECT MIN(u.firstname || ' ' || u.lastname) FROM task_assignees a JOIN users u ON u.id = a.user_id "
              "WHERE a.task_id = t.id) IS NULL ASC, (SELECT MIN(u.firstname || ' ' || u.lastname) FROM task_assignees a "
              "JOIN users u ON u.id = a.user_id WHERE a.task_id = t.id) COLLATE NOCASE " + direction;
    } else if (sort == "createdAt" || sort == "updatedAt") {
        key = std::string(sort == "createdAt" ? "t.created_at " : "t.updated_at ") + direction;
    } else {
        return refusal("Unknown sort");
    }
    bool by_position = sort == "default" || sort.empty();
    if (f.duedate && *f.duedate == "recently" && (!f.sort || sort == "default")) {
        key = "t.updated_at DESC";
        by_position = false;
    }
    // Ordered by the position alone, a second position term would add nothing to the order but
    // keeps SQLite from reading the page off the (space, position, id) indexes: it would sort
    // the whole space for every first page.
    if (by_position) return key + ", t.id ASC";
    return key + ", " + position + " ASC, t.id ASC";
}

Status add_duedate(Query& q, const TaskFilter& f) {
    const std::string& category = *f.duedate;
    if (category == "recently") {
        q.sql += " AND t.updated_at >= " + q.param(graphql::format_iso8601(f.now_ms - kRecentlyMs));
        return ok_status();
    }
    if (category == "unassigned") {
        q.sql += " AND t.deadline IS NULL";
        return ok_status();
    }
    // A well-formed zone this machine's zone data lacks (a browser newer than the server's
    // tzdata) falls back to UTC: the due-date columns shift by a few hours at worst, where a
    // refusal would empty the user's whole board. Malformed names are still refused.
    if (!f.time_zone.empty() && !valid_zone_name(f.time_zone)) return refusal("Unknown time zone");
    auto zone = TimeZone::find(f.time_zone);
    if (!zone) zone = TimeZone::utc();
    auto midnight = [&](int days) { return graphql::format_iso8601(local_midnight(*zone, f.now_ms, days)); };
    if (category == "overdue") {
        q.sql += " AND t.deadline < " + q.param(midnight(0));
    } else if (category == "today") {
        q.sql += " AND t.deadline >= " + q.param(midnight(0)) + " AND t.deadline < " + q.param(midnight(1));
    } else if (category == "next7days") {
        q.sql += " AND t.deadline >= " + q.param(midnight(1)) + " AND t.deadline <= " + q.param(midnight(7));
    } else if (category == "later") {
        q.sql += " AND t.deadline > " + q.param(midnight(7));
    } else {
        return refusal("Unknown due date category");
    }
    return ok_status();
}

Result<std::vector<std::string>> run_ids(storage::Database& db, const Query& q) {
    auto stmt = db.prepare(q.sql);
    if (!stmt) return Error{stmt.error()};
    for (std::size_t i = 0; i < q.values.size(); ++i) stmt->bind(static_cast<int>(i + 1), q.values[i]);
    std::vector<std::string> ids;
    while (stmt->step()) ids.push_back(stmt->text(0));
    if (!stmt->error().empty()) return Error{stmt->error()};
    return ids;
}

}  // namespace

std::string like_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

Result<std::vector<std::string>> find_tasks(storage::Database& db, const TaskFilter& f) {
    if (f.projects.empty()) return std::vector<std::string>{};
    if (f.first < 0 || f.skip < 0) return refusal("first and skip cannot be negative");
    Query q;
    q.sql = "SELECT t.id FROM tasks t WHERE t.deleted_at IS NULL AND t.is_template = 0 AND t.state_id IS NOT NULL"
            " AND t.project_id IN (" + q.params(f.projects) + ")";
    if (f.state) q.sql += " AND t.state_id = " + q.param(*f.state);
    if (f.assignees) {
        const auto& users = *f.assignees;
        if (users.size() > kMaxAssignees) return refusal("Too many assignees");
        if (users.empty()) {
            q.sql += " AND NOT EXISTS (SELECT 1 FROM task_assignees a WHERE a.task_id = t.id)";
        } else {
            std::string n = std::to_string(users.size());
            q.sql += " AND (SELECT COUNT(*) FROM task_assignees a WHERE a.task_id = t.id) = " + n +
                     " AND (SELECT COUNT(*) FROM task_assignees a WHERE a.task_id = t.id AND a.user_id IN (" +
                     q.params(users) + ")) = " + n;
        }
    }
    if (f.name && !f.name->empty()) {
        std::string pattern = "%";  // appended, for the same GCC 12 false positive as in param()
        pattern += like_escape(*f.name);
        pattern += '%';
        q.sql += " AND t.name LIKE " + q.param(std::move(pattern)) + " ESCAPE '\\'";
    }
    if (f.duedate) {
        if (auto s = add_duedate(q, f); !s) return Error{s.error()};
    }
    auto order = order_by(f);
    if (!order) return Error{order.error()};
    // LIMIT and OFFSET take integers: the bound texts are cast back.
    std::string limit = q.param(std::to_string(f.first));
    std::string offset = q.param(std::to_string(f.skip));
    q.sql += " ORDER BY " + *order + " LIMIT CAST(" + limit + " AS INTEGER) OFFSET CAST(" + offset + " AS INTEGER)";
    return run_ids(db, q);
}

Result<std::vector<std::string>> chat_tasks(storage::Database& db, const std::vector<std::string>& projects,
                                            const std::string& user_id) {
    if (projects.empty()) return std::vector<std::string>{};
    // A task's chat is listed once someone wrote in it, or while the viewer follows the task;
    // the latest message counts as activity (a message does not touch the task itself), so the
    // chats people talk in stay inside the cap.
    Query q;
    const std::string me = q.param(user_id);
    q.sql = "SELECT c.id FROM (SELECT t.id, t.updated_at, (SELECT MAX(m.created_at) FROM messages m WHERE m.chat_kind = 'task' "
            "AND m.chat_id = t.id AND m.deleted_at IS NULL) AS last_message FROM tasks t WHERE t.deleted_at IS NULL "
            "AND t.is_template = 0 AND t.project_id IN (" + q.params(projects) + ")) c "
            "WHERE c.last_message IS NOT NULL OR EXISTS (SELECT 1 FROM task_followers f WHERE f.task_id = c.id AND f.user_id = " + me +
            ") ORDER BY MAX(COALESCE(c.last_message, ''), c.updated_at) DESC, c.id ASC LIMIT 500";
    return run_ids(db, q);
}

}  // namespace qv::tasks
