/*
 * Reads a stored template back as the JSON object that clients receive. template_record loads the
 * template's row, then goes through its item rows one kind at a time, in position order, and turns
 * each id into a full task, list or space. Tasks go through template_task_record, which adds
 * arrays of references and, one level down, the subtasks. Items that are gone or carry a deletedAt
 * are dropped while reading; their rows in template_items are left alone. A missing main row gives
 * nullopt, while a side query that cannot be prepared only leaves its array empty.
 */
#include "spaces/template_records.h"

#include <vector>

#include "spaces/records.h"
#include "spaces/support.h"

namespace qv::spaces {
namespace {

// The null test keeps a missing value apart from an empty one: SQL NULL becomes JSON null, while
// '' stays an empty string.
nlohmann::json text_or_null(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json(q.text(column));
}
nlohmann::json int_or_null(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json(q.integer(column));
}
nlohmann::json real_or_null(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json(real_column(q, column));
}

// `sql` must take the id as its one parameter and select the referenced id as its first column.
// Each row becomes a stub of `type` and id, not a full record. A query that fails to prepare looks
// the same to the caller as one without rows.
nlohmann::json refs(storage::Database& db, const char* sql, const std::string& id, const char* type) {
    nlohmann::json out = nlohmann::json::array();
    auto q = db.prepare(sql);
    if (!q) return out;
    q->bind(1, id);
    while (q->step()) out.push_back({{"__typename", type}, {"id", q->text(0)}});
    return out;
}

// The ids are drained into a vector, so this statement is finished before the caller runs further
// queries for each id.
std::vector<std::string> item_ids(storage::Database& db, const std::string& template_id, const char* kind) {
    std::vector<std::string> ids;
    auto q = db.prepare("SELECT item_id FROM template_items WHERE template_id = ?1 AND kind = ?2 ORDER BY position");
    if (!q) return ids;
    q->bind(1, template_id).bind(2, kind);
    while (q->step()) ids.push_back(q->text(0));
    return ids;
}

}  // namespace

// Deleted tasks are returned too, with deletedAt set, so callers that want live ones must test it,
// as template_record does. With `with_subtasks` false the "subtasks" array is still present, but
// empty.
std::optional<nlohmann::json> template_task_record(storage::Database& db, const std::string& task_id, bool with_subtasks) {
    // The column numbers used below follow the order of this SELECT, so a column added in the
    // middle shifts all later ones. Positions are printed with 17 significant digits, enough to
    // bring a double back exactly. The test for a deleted state sits in the join and not in WHERE:
    // a task whose state was deleted still comes back, with stateProject null.
    auto q = db.prepare(
        "SELECT t.id, t.id_code, t.name, t.color, printf('%.17g', t.position_section), printf('%.17g', t.position_duedate), "
        "printf('%.17g', t.position_asignee), printf('%.17g', t.user_position), t.updated_at, t.deadline, t.parent_id, "
        "parent.name, t.sprint_id, t.priority, s.id, s.icon, s.value, t.project_id, t.completed_at, t.recurrent_frequency, "
        "t.recurrent_amount, t.created_at, t.is_template, t.deleted_at, t.preview "
        "FROM tasks t LEFT JOIN tasks parent ON parent.id = t.parent_id "
        "LEFT JOIN states s ON s.id = t.state_id AND s.deleted_at IS NULL WHERE t.id = ?1");
    if (!q || !q->bind(1, task_id).step()) return std::nullopt;
    nlohmann::json task{
        {"__typename", "Task"},
        {"id", q->text(0)},
        {"idCode", text_or_null(*q, 1)},
        {"name", q->text(2)},
        {"color", text_or_null(*q, 3)},
        {"positionSection", real_or_null(*q, 4)},
        {"positionDuedate", real_or_null(*q, 5)},
        {"positionAsignee", real_or_null(*q, 6)},
        {"userPosition", real_or_null(*q, 7)},
        {"updatedAt", q->text(8)},
        {"deadline", text_or_null(*q, 9)},
        {"parentTask", q->is_null(10) ? nlohmann::json() : nlohmann::json{{"__typename", "Task"}, {"id", q->text(10)}, {"name", q->text(11)}}},
        {"sprint", q->is_null(12) ? nlohmann::json() : nlohmann::json{{"__typename", "Tag"}, {"id", q->text(12)}}},
        {"priority", int_or_null(*q, 13)},
        {"stateProject", q->is_null(14) ? nlohmann::json()
                                        : nlohmann::json{{"__typename", "StateProject"}, {"id", q->text(14)},
                                                         {"icon", int_or_null(*q, 15)}, {"value", q->text(16)}}},
        {"project", {{"__typename", "Project"}, {"id", q->text(17)}}},
        {"completedAt", text_or_null(*q, 18)},
        {"recurrentFrequency", text_or_null(*q, 19)},
        {"recurrentAmount", int_or_null(*q, 20)},
        {"createdAt", q->text(21)},
        {"unread", 0},
        {"isTemplate", q->integer(22) != 0},
        {"deletedAt", text_or_null(*q, 23)},
        {"preview", text_or_null(*q, 24)},
        // Attachments are not kept by this server yet.
        {"files", nlohmann::json::array()},
    };
    // The inner join leaves out links to deleted tags, which may still have rows in task_tags.
    task["tags"] = refs(db, "SELECT tt.tag_id FROM task_tags tt JOIN tags g ON g.id = tt.tag_id AND g.deleted_at IS NULL "
                            "WHERE tt.task_id = ?1 ORDER BY tt.tag_id", task_id, "Tag");
    task["users"] = refs(db, "SELECT user_id FROM task_assignees WHERE task_id = ?1 ORDER BY user_id", task_id, "User");
    task["followers"] = refs(db, "SELECT user_id FROM task_followers WHERE task_id = ?1 ORDER BY user_id", task_id, "User");
    nlohmann::json subtasks = nlohmann::json::array();
    if (with_subtasks) {
        std::vector<std::string> ids;
        if (auto s = db.prepare("SELECT id FROM tasks WHERE parent_id = ?1 AND deleted_at IS NULL ORDER BY user_position, created_at")) {
            s->bind(1, task_id);
            while (s->step()) ids.push_back(s->text(0));
        }
        // Passing false stops the recursion after one level: a subtask that has children of its
        // own shows an empty "subtasks" array.
        for (const auto& id : ids) {
            if (auto sub = template_task_record(db, id, false)) subtasks.push_back(std::move(*sub));
        }
    }
    task["subtasks"] = std::move(subtasks);
    return task;
}

std::optional<nlohmann::json> template_record(storage::Database& db, const std::string& template_id,
                                              const std::string& viewer_id) {
    auto q = db.prepare("SELECT id, name, type, created_at, updated_at, deleted_at, team_id FROM templates WHERE id = ?1");
    if (!q || !q->bind(1, template_id).step()) return std::nullopt;
    // A deleted template is still read, with deletedAt set; del_template relies on this to publish
    // and answer after the deletion. "_team" gives publish_template the team whose members are the
    // audience.
    nlohmann::json record{{"__typename", "Template"},
                          {"id", q->text(0)},
                          {"name", q->text(1)},
                          {"type", text_or_null(*q, 2)},
                          {"createdAt", q->text(3)},
                          {"updatedAt", q->text(4)},
                          {"deletedAt", text_or_null(*q, 5)},
                          {"_team", q->text(6)},
                          // Documents are not kept in templates yet; setTemplate refuses them.
                          {"docs", nlohmann::json::array()}};
    nlohmann::json tasks = nlohmann::json::array();
    for (const auto& id : item_ids(db, template_id, "task")) {
        auto task = template_task_record(db, id, true);
        // Order survives the filter: with items at positions 0, 1 and 2 and the second one
        // deleted, the array holds the first and third.
        if (task && (*task)["deletedAt"].is_null()) tasks.push_back(std::move(*task));
    }
    record["tasks"] = std::move(tasks);
    nlohmann::json lists = nlohmann::json::array();
    for (const auto& id : item_ids(db, template_id, "list")) {
        auto tag = tag_record(db, id);
        if (tag && (*tag)["deletedAt"].is_null()) lists.push_back(std::move(*tag));
    }
    record["lists"] = std::move(lists);
    nlohmann::json spaces = nlohmann::json::array();
    for (const auto& id : item_ids(db, template_id, "space")) {
        auto space = space_record(db, id);
        // Spaces are the one kind shaped for the viewer, so two viewers may get different records
        // of the same template.
        if (space && (*space)["deletedAt"].is_null()) spaces.push_back(fit_to_viewer(*space, viewer_id));
    }
    record["spaces"] = std::move(spaces);
    return record;
}

}  // namespace qv::spaces
