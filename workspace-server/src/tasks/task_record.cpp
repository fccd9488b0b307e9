#include "tasks/task_record.h"

#include <unordered_map>

namespace qv::tasks {
namespace {
using nlohmann::json;

json text_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.text(column)); }
json int_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.integer(column)); }
json real_or_null(const storage::Statement& q, int column) {
    return q.is_null(column) ? json() : json(std::stod(q.text(column)));
}

// The first two characters of the name, counted as UTF-8 characters.
std::string letter_of(const std::string& name) {
    std::size_t end = 0;
    for (int chars = 0; chars < 2 && end < name.size(); ++chars) {
        ++end;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0U) == 0x80U) ++end;
    }
    return name.substr(0, end);
}

constexpr const char* kTaskColumns =
    "SELECT t.id, t.project_id, t.id_code, t.name, t.description, t.yjs_state, t.preview, t.color, t.logo, t.cover, "
    "t.state_id, s.value, s.icon, s.position, t.sprint_id, t.author_id, t.priority, t.deadline, "
    "t.length_minutes, t.length_hours, t.length_days, t.length_weeks, CASE WHEN t.position_section IS NULL THEN NULL ELSE printf('%!.17g', t.position_section) END, CASE WHEN t.position_duedate IS NULL THEN NULL ELSE printf('%!.17g', t.position_duedate) END, "
    "CASE WHEN t.position_asignee IS NULL THEN NULL ELSE printf('%!.17g', t.position_asignee) END, CASE WHEN t.user_position IS NULL THEN NULL ELSE printf('%!.17g', t.user_position) END, t.parent_id, pt.name, t.recurrent_frequency, t.recurrent_amount, "
    "t.completed_at, t.is_template, t.created_at, t.updated_at, t.deleted_at "
    "FROM tasks t LEFT JOIN states s ON s.id = t.state_id LEFT JOIN tasks pt ON pt.id = t.parent_id "
    // One statement for a whole page: the ids travel as one JSON array, so the SQL text (and
    // the connection's prepared statement) is the same whatever the page size.
    "WHERE t.id IN (SELECT value FROM json_each(?1))";

// What each task of a page holds in the relation tables, read with one statement per table.
using Refs = std::unordered_map<std::string, json>;

Refs id_refs(storage::Database& db, const char* sql, const std::string& ids) {
    Refs refs;
    auto q = db.prepare(sql);
    if (!q) return refs;
    q->bind(1, ids);
    while (q->step()) {
        refs.try_emplace(q->text(0), json::array()).first->second.push_back({{"id", q->text(1)}});
    }
    return refs;
}

json refs_of(Refs& refs, const std::string& task_id) {
    auto it = refs.find(task_id);
    return it == refs.end() ? json::array() : std::move(it->second);
}

json time_entry(const storage::Statement& q, int first) {
    return {{"id", q.text(first)},
            {"duration", q.integer(first + 1)},
            {"startTime", q.text(first + 2)},
            {"description", text_or_null(q, first + 3)},
            {"user", {{"id", q.text(first + 4)}}},
            {"createdAt", q.text(first + 5)}};
}

json task_from_row(const storage::Statement& q) {
    std::string name = q.text(3);
    json task{
        {"__typename", "Task"},
        {"id", q.text(0)},
        {"project", {{"id", q.text(1)}}},
        {"idCode", text_or_null(q, 2)},
        {"name", name},
        {"letter", letter_of(name)},
        {"description", text_or_null(q, 4)},
        {"yjsState", text_or_null(q, 5)},
        {"preview", text_or_null(q, 6)},
        {"color", text_or_null(q, 7)},
        {"logo", text_or_null(q, 8)},
        {"cover", text_or_null(q, 9)},
        {"priority", int_or_null(q, 16)},
        {"deadline", text_or_null(q, 17)},
        {"positionSection", real_or_null(q, 22)},
        {"positionDuedate", real_or_null(q, 23)},
        {"positionAsignee", real_or_null(q, 24)},
        {"userPosition", real_or_null(q, 25)},
        {"recurrentFrequency", text_or_null(q, 28)},
        {"recurrentAmount", int_or_null(q, 29)},
        {"completedAt", text_or_null(q, 30)},
        {"isTemplate", q.integer(31) != 0},
        {"createdAt", q.text(32)},
        {"updatedAt", q.text(33)},
        {"deletedAt", text_or_null(q, 34)},
        {"unread", 0},
        {"lastMessage", nullptr},
        {"updated", nullptr},
    };
    task["stateProject"] = q.is_null(10) ? json()
                                         : json{{"id", q.text(10)},
                                                {"value", q.text(11)},
                                                {"icon", int_or_null(q, 12)},
                                                {"position", int_or_null(q, 13)}};
    task["state"] = task["stateProject"];
    task["sprint"] = q.is_null(14) ? json() : json{{"id", q.text(14)}};
    task["author"] = q.is_null(15) ? json() : json{{"id", q.text(15)}};
    bool has_length = !(q.is_null(18) && q.is_null(19) && q.is_null(20) && q.is_null(21));
    task["length"] = has_length ? json{{"minutes", q.integer(18)}, {"hours", q.integer(19)},
                                       {"days", q.integer(20)}, {"weeks", q.integer(21)}}
                                : json();
    task["parentTask"] = q.is_null(26) ? json() : json{{"id", q.text(26)}, {"name", q.text(27)}};
    return task;
}

}  // namespace

json time_entry_record(storage::Database& db, const std::string& entry_id) {
    auto q = db.prepare("SELECT id, duration, start_time, description, user_id, created_at FROM time_entries WHERE id = ?1");
    if (!q || !q->bind(1, entry_id).step()) return json();
    return time_entry(*q, 0);
}

std::optional<json> task_record(storage::Database& db, const std::string& task_id) {
    auto records = task_records(db, {task_id});
    if (records.empty()) return std::nullopt;
    return std::move(records.front());
}

std::vector<json> task_records(storage::Database& db, const std::vector<std::string>& ids) {
    std::vector<json> out;
    if (ids.empty()) return out;
    const std::string id_list = json(ids).dump();

    std::unordered_map<std::string, json> found;
    if (auto q = db.prepare(kTaskColumns)) {
        q->bind(1, id_list);
        while (q->step()) {
            std::string id = q->text(0);
            found.emplace(std::move(id), task_from_row(*q));
        }
    }
    if (found.empty()) return out;

    auto users = id_refs(db, "SELECT task_id, user_id FROM task_assignees WHERE task_id IN (SELECT value FROM json_each(?1)) "
                             "ORDER BY task_id, user_id", id_list);
    auto followers = id_refs(db, "SELECT task_id, user_id FROM task_followers WHERE task_id IN (SELECT value FROM json_each(?1)) "
                                 "ORDER BY task_id, user_id", id_list);
    auto tags = id_refs(db, "SELECT task_id, tag_id FROM task_tags WHERE task_id IN (SELECT value FROM json_each(?1)) "
                            "ORDER BY task_id, tag_id", id_list);
    auto files = id_refs(db, "SELECT task_id, file_id FROM task_files WHERE task_id IN (SELECT value FROM json_each(?1)) "
                             "ORDER BY task_id, position", id_list);
    Refs entries;
    if (auto e = db.prepare("SELECT task_id, id, duration, start_time, description, user_id, created_at FROM time_entries "
                            "WHERE task_id IN (SELECT value FROM json_each(?1)) ORDER BY task_id, start_time, id")) {
        e->bind(1, id_list);
        while (e->step()) {
            entries.try_emplace(e->text(0), json::array()).first->second.push_back(time_entry(*e, 1));
        }
    }

    out.reserve(ids.size());
    std::unordered_map<std::string, std::size_t> placed;  // a caller's list may name a task twice
    for (const auto& id : ids) {
        if (auto again = placed.find(id); again != placed.end()) {
            out.push_back(out[again->second]);
            continue;
        }
        auto row = found.find(id);
        if (row == found.end()) continue;
        json task = std::move(row->second);
        task["users"] = refs_of(users, id);
        task["followers"] = refs_of(followers, id);
        task["tags"] = refs_of(tags, id);
        task["files"] = refs_of(files, id);
        json times = refs_of(entries, id);
        std::int64_t total = 0;
        for (const auto& entry : times) total += entry.value("duration", std::int64_t{0});
        task["trackingTimes"] = times;
        task["timeEntries"] = std::move(times);
        task["totalTrackedTime"] = total;
        placed.emplace(id, out.size());
        out.push_back(std::move(task));
    }
    return out;
}

std::optional<TaskRow> find_task(storage::Database& db, const std::string& task_id) {
    auto q = db.prepare(
        "SELECT id, project_id, state_id, parent_id, author_id, deadline, recurrent_frequency, recurrent_amount, "
        "recurrence_next_id, create_digest, is_template, deleted_at FROM tasks WHERE id = ?1");
    if (!q || !q->bind(1, task_id).step()) return std::nullopt;
    TaskRow row;
    row.id = q->text(0);
    row.project_id = q->text(1);
    row.state_id = q->text(2);
    row.parent_id = q->text(3);
    row.author_id = q->text(4);
    row.deadline = q->text(5);
    row.recurrent_frequency = q->text(6);
    row.recurrent_amount = q->integer(7);
    row.recurrence_next_id = q->text(8);
    row.create_digest = q->text(9);
    row.is_template = q->integer(10) != 0;
    row.deleted = !q->is_null(11);
    return row;
}

}  // namespace qv::tasks
