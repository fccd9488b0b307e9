#include "tasks/task_record.h"

namespace qv::tasks {
namespace {
using nlohmann::json;

json text_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.text(column)); }
json int_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.integer(column)); }
json real_or_null(const storage::Statement& q, int column) {
    return q.is_null(column) ? json() : json(std::stod(q.text(column)));
}

json id_refs(storage::Database& db, const char* sql, const std::string& task_id) {
    json refs = json::array();
    auto q = db.prepare(sql);
    if (!q) return refs;
    q->bind(1, task_id);
    while (q->step()) refs.push_back({{"id", q->text(0)}});
    return refs;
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
    "WHERE t.id = ?1";

}  // namespace

json time_entry_record(storage::Database& db, const std::string& entry_id) {
    auto q = db.prepare("SELECT id, duration, start_time, description, user_id, created_at FROM time_entries WHERE id = ?1");
    if (!q || !q->bind(1, entry_id).step()) return json();
    return {{"id", q->text(0)},         {"duration", q->integer(1)},       {"startTime", q->text(2)},
            {"description", text_or_null(*q, 3)}, {"user", {{"id", q->text(4)}}}, {"createdAt", q->text(5)}};
}

std::optional<json> task_record(storage::Database& db, const std::string& task_id) {
    auto q = db.prepare(kTaskColumns);
    if (!q || !q->bind(1, task_id).step()) return std::nullopt;
    std::string name = q->text(3);
    json task{
        {"__typename", "Task"},
        {"id", q->text(0)},
        {"project", {{"id", q->text(1)}}},
        {"idCode", text_or_null(*q, 2)},
        {"name", name},
        {"letter", letter_of(name)},
        {"description", text_or_null(*q, 4)},
        {"yjsState", text_or_null(*q, 5)},
        {"preview", text_or_null(*q, 6)},
        {"color", text_or_null(*q, 7)},
        {"logo", text_or_null(*q, 8)},
        {"cover", text_or_null(*q, 9)},
        {"priority", int_or_null(*q, 16)},
        {"deadline", text_or_null(*q, 17)},
        {"positionSection", real_or_null(*q, 22)},
        {"positionDuedate", real_or_null(*q, 23)},
        {"positionAsignee", real_or_null(*q, 24)},
        {"userPosition", real_or_null(*q, 25)},
        {"recurrentFrequency", text_or_null(*q, 28)},
        {"recurrentAmount", int_or_null(*q, 29)},
        {"completedAt", text_or_null(*q, 30)},
        {"isTemplate", q->integer(31) != 0},
        {"createdAt", q->text(32)},
        {"updatedAt", q->text(33)},
        {"deletedAt", text_or_null(*q, 34)},
        {"unread", 0},
        {"lastMessage", nullptr},
        {"updated", nullptr},
    };
    task["stateProject"] = q->is_null(10) ? json()
                                          : json{{"id", q->text(10)},
                                                 {"value", q->text(11)},
                                                 {"icon", int_or_null(*q, 12)},
                                                 {"position", int_or_null(*q, 13)}};
    task["state"] = task["stateProject"];
    task["sprint"] = q->is_null(14) ? json() : json{{"id", q->text(14)}};
    task["author"] = q->is_null(15) ? json() : json{{"id", q->text(15)}};
    bool has_length = !(q->is_null(18) && q->is_null(19) && q->is_null(20) && q->is_null(21));
    task["length"] = has_length ? json{{"minutes", q->integer(18)}, {"hours", q->integer(19)},
                                       {"days", q->integer(20)}, {"weeks", q->integer(21)}}
                                : json();
    task["parentTask"] = q->is_null(26) ? json() : json{{"id", q->text(26)}, {"name", q->text(27)}};

    const std::string id = q->text(0);
    task["users"] = id_refs(db, "SELECT user_id FROM task_assignees WHERE task_id = ?1 ORDER BY user_id", id);
    task["followers"] = id_refs(db, "SELECT user_id FROM task_followers WHERE task_id = ?1 ORDER BY user_id", id);
    task["tags"] = id_refs(db, "SELECT tag_id FROM task_tags WHERE task_id = ?1 ORDER BY tag_id", id);
    task["files"] = id_refs(db, "SELECT file_id FROM task_files WHERE task_id = ?1 ORDER BY position", id);

    json entries = json::array();
    std::int64_t total = 0;
    if (auto e = db.prepare("SELECT id FROM time_entries WHERE task_id = ?1 ORDER BY start_time, id")) {
        e->bind(1, id);
        while (e->step()) {
            auto entry = time_entry_record(db, e->text(0));
            total += entry.value("duration", std::int64_t{0});
            entries.push_back(std::move(entry));
        }
    }
    task["trackingTimes"] = entries;
    task["timeEntries"] = std::move(entries);
    task["totalTrackedTime"] = total;
    return task;
}

std::vector<json> task_records(storage::Database& db, const std::vector<std::string>& ids) {
    std::vector<json> out;
    out.reserve(ids.size());
    for (const auto& id : ids) {
        if (auto record = task_record(db, id)) out.push_back(std::move(*record));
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
