/*
 * Turns stored tasks into the JSON records that queries answer with and live updates publish.
 * task_records does the work for a list of ids: the caller's predicate becomes a bit set of wanted
 * members, the relation tables those members need are read into maps by task id, each task row is
 * then combined with its lists from the maps, and the result is put back in the order of the ids.
 * People, tags, files and spaces appear as references holding just an id. task_record is the same
 * path for one task, while find_task reads a plain row without JSON.
 */
#include "tasks/task_record.h"

#include <array>
#include <bitset>
#include <string_view>
#include <unordered_map>

#include "util/json_members.h"

namespace qv::tasks {
namespace {
using nlohmann::json;

// SQL NULL stays JSON null, so a missing value is told apart from an empty text or a zero.
json text_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.text(column)); }
json int_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.integer(column)); }
json real_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.real(column)); }

json ref(std::string id) { return JsonMembers().add("id", std::move(id)).take(); }

// The first two characters of the name, counted as UTF-8 characters.
std::string letter_of(const std::string& name) {
    std::size_t end = 0;
    for (int chars = 0; chars < 2 && end < name.size(); ++chars) {
        // Takes the first byte of a character and then its continuation bytes (10xxxxxx), so none
        // is cut in half: "Éva" is C3 89 76 61 and gives the three bytes of "Év". A shorter name
        // is returned whole.
        ++end;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0U) == 0x80U) ++end;
    }
    return name.substr(0, end);
}

// task_from_row reads these columns by index, so a new one belongs at the end unless the indexes
// there are renumbered: 3 is t.name, 11 is s.value, 27 is pt.name. Rows are not filtered by
// deleted_at, so a deleted task still gives a record, with its deletedAt. The left joins keep
// tasks that have no state or parent.
constexpr const char* kTaskColumns =
    "SELECT t.id, t.project_id, t.id_code, t.name, t.description, t.yjs_state, t.preview, t.color, t.logo, t.cover, "
    "t.state_id, s.value, s.icon, s.position, t.sprint_id, t.author_id, t.priority, t.deadline, "
    "t.length_minutes, t.length_hours, t.length_days, t.length_weeks, t.position_section, t.position_duedate, "
    "t.position_asignee, t.user_position, t.parent_id, pt.name, t.recurrent_frequency, t.recurrent_amount, "
    "t.completed_at, t.is_template, t.created_at, t.updated_at, t.deleted_at "
    "FROM tasks t LEFT JOIN states s ON s.id = t.state_id LEFT JOIN tasks pt ON pt.id = t.parent_id "
    // One statement for a whole page: the ids travel as one JSON array, so the SQL text (and
    // the connection's prepared statement) is the same whatever the page size.
    "WHERE t.id IN (SELECT value FROM json_each(?1))";

// What each task of a page holds in the relation tables, read with one statement per table.
using Refs = std::unordered_map<std::string, json>;

// Expects the task id in column 0 and the other id in column 1. Rows are appended as they come, so
// the ORDER BY of `sql` is the order within each list. A statement that cannot be prepared gives
// an empty map, and with it empty lists.
Refs id_refs(storage::Database& db, const char* sql, const std::string& ids) {
    Refs refs;
    auto q = db.prepare(sql);
    if (!q) return refs;
    q->bind(1, ids);
    while (q->step()) {
        refs.try_emplace(q->text(0), json::array()).first->second.push_back(ref(q->text(1)));
    }
    return refs;
}

// Moves the list out, so it can be taken once per task; a task without rows gets an empty array,
// not null.
json refs_of(Refs& refs, const std::string& task_id) {
    auto it = refs.find(task_id);
    return it == refs.end() ? json::array() : std::move(it->second);
}

// `first` is the column of the entry's id: 1 in relations_of, where the task id comes before it,
// and 0 in time_entry_record. Both statements must keep the same six columns in the same order
// from there on.
json time_entry(const storage::Statement& q, int first) {
    return JsonMembers()
        .add("createdAt", q.text(first + 5))
        .add("description", text_or_null(q, first + 3))
        .add("duration", q.integer(first + 1))
        .add("id", q.text(first))
        .add("startTime", q.text(first + 2))
        .add("user", ref(q.text(first + 4)))
        .take();
}

// The members a task record can hold besides its id and type name, in key order.
enum Member : std::uint8_t {
    // The values serve as bit positions in Wanted and as indexes into kMemberNames; kMemberCount
    // stays last, since it gives both their size.
    kAuthor, kColor, kCompletedAt, kCover, kCreatedAt, kDeadline, kDeletedAt, kDescription, kFiles, kFollowers,
    kIdCode, kIsTemplate, kLastMessage, kLength, kLetter, kLogo, kName, kParentTask, kPositionAsignee,
    kPositionDuedate, kPositionSection, kPreview, kPriority, kProject, kRecurrentAmount, kRecurrentFrequency,
    kSprint, kStateProject, kTags, kTimeEntries, kTotalTrackedTime, kTrackingTimes, kUnread, kUpdated, kUpdatedAt,
    kUserPosition, kUsers, kYjsState, kMemberCount
};
// Entry m is the name of Member m: kColor is 1, and so is the place of "color". A name left out
// still compiles, shifting the later ones and leaving an empty view at the end.
constexpr std::array<std::string_view, kMemberCount> kMemberNames = {
    "author", "color", "completedAt", "cover", "createdAt", "deadline", "deletedAt", "description", "files", "followers",
    "idCode", "isTemplate", "lastMessage", "length", "letter", "logo", "name", "parentTask", "positionAsignee",
    "positionDuedate", "positionSection", "preview", "priority", "project", "recurrentAmount", "recurrentFrequency",
    "sprint", "stateProject", "tags", "timeEntries", "totalTrackedTime", "trackingTimes", "unread", "updated", "updatedAt",
    "userPosition", "users", "yjsState"};

using Wanted = std::bitset<kMemberCount>;

Wanted wanted_by(const TaskAsks& asks) {
    Wanted w;
    // Asked once per member for the whole page, not per row; an empty predicate wants everything.
    for (std::size_t m = 0; m < kMemberCount; ++m) w[m] = !asks || asks(kMemberNames[m]);
    return w;
}

struct Relations {
    Refs users;
    Refs followers;
    Refs tags;
    Refs files;
    Refs entries;
};

// The reference lists of a page, each read with one statement when its member is wanted.
struct RelationTable {
    Member member;
    const char* sql;
    Refs Relations::*refs;
};
constexpr RelationTable kRelationTables[] = {
    {kUsers, "SELECT task_id, user_id FROM task_assignees WHERE task_id IN (SELECT value FROM json_each(?1)) ORDER BY task_id, user_id",
     &Relations::users},
    {kFollowers, "SELECT task_id, user_id FROM task_followers WHERE task_id IN (SELECT value FROM json_each(?1)) ORDER BY task_id, user_id",
     &Relations::followers},
    {kTags, "SELECT task_id, tag_id FROM task_tags WHERE task_id IN (SELECT value FROM json_each(?1)) ORDER BY task_id, tag_id",
     &Relations::tags},
    {kFiles, "SELECT task_id, file_id FROM task_files WHERE task_id IN (SELECT value FROM json_each(?1)) ORDER BY task_id, position",
     &Relations::files},
};

// Only the tables some wanted member is read from.
Relations relations_of(storage::Database& db, const std::string& id_list, const Wanted& w) {
    Relations r;
    for (const RelationTable& table : kRelationTables) {
        if (w[table.member]) r.*table.refs = id_refs(db, table.sql, id_list);
    }
    // Three members are drawn from the same entries, so one of them is enough to read the table.
    if (!w[kTimeEntries] && !w[kTrackingTimes] && !w[kTotalTrackedTime]) return r;
    if (auto e = db.prepare("SELECT task_id, id, duration, start_time, description, user_id, created_at FROM time_entries "
                            "WHERE task_id IN (SELECT value FROM json_each(?1)) ORDER BY task_id, start_time, id")) {
        e->bind(1, id_list);
        while (e->step()) {
            r.entries.try_emplace(e->text(0), json::array()).first->second.push_back(time_entry(*e, 1));
        }
    }
    return r;
}

// One task of the page with the wanted members, added in key order (see JsonMembers).
json task_from_row(const storage::Statement& q, Relations& rel, const Wanted& w) {
    const std::string id = q.text(0);
    JsonMembers task;
    task.add("__typename", "Task");
    // Each member is read only when wanted: reading is most of its cost.
    auto add = [&](Member m, auto&& value) {
        if (w[m]) task.add(kMemberNames[m], value());
    };
    add(kAuthor, [&] { return q.is_null(15) ? json() : ref(q.text(15)); });
    add(kColor, [&] { return text_or_null(q, 7); });
    add(kCompletedAt, [&] { return text_or_null(q, 30); });
    add(kCover, [&] { return text_or_null(q, 9); });
    add(kCreatedAt, [&] { return json(q.text(32)); });
    add(kDeadline, [&] { return text_or_null(q, 17); });
    add(kDeletedAt, [&] { return text_or_null(q, 34); });
    add(kDescription, [&] { return text_or_null(q, 4); });
    add(kFiles, [&] { return refs_of(rel.files, id); });
    add(kFollowers, [&] { return refs_of(rel.followers, id); });
    // Added whatever is wanted, as callers match records by id; it stands here to keep the key
    // order.
    task.add("id", id);
    add(kIdCode, [&] { return text_or_null(q, 2); });
    add(kIsTemplate, [&] { return json(q.integer(31) != 0); });
    add(kLastMessage, [&] { return json(); });
    add(kLength, [&] {
        // One stored unit is enough for an object, which then names all four; null means none is
        // stored.
        bool has_length = !(q.is_null(18) && q.is_null(19) && q.is_null(20) && q.is_null(21));
        return has_length ? JsonMembers()
                                .add("days", q.integer(20))
                                .add("hours", q.integer(19))
                                .add("minutes", q.integer(18))
                                .add("weeks", q.integer(21))
                                .take()
                          : json();
    });
    add(kLetter, [&] { return json(letter_of(q.text(3))); });
    add(kLogo, [&] { return text_or_null(q, 8); });
    add(kName, [&] { return json(q.text(3)); });
    add(kParentTask, [&] {
        return q.is_null(26) ? json() : JsonMembers().add("id", q.text(26)).add("name", q.text(27)).take();
    });
    add(kPositionAsignee, [&] { return real_or_null(q, 24); });
    add(kPositionDuedate, [&] { return real_or_null(q, 23); });
    add(kPositionSection, [&] { return real_or_null(q, 22); });
    add(kPreview, [&] { return text_or_null(q, 6); });
    add(kPriority, [&] { return int_or_null(q, 16); });
    add(kProject, [&] { return ref(q.text(1)); });
    add(kRecurrentAmount, [&] { return int_or_null(q, 29); });
    add(kRecurrentFrequency, [&] { return text_or_null(q, 28); });
    add(kSprint, [&] { return q.is_null(14) ? json() : ref(q.text(14)); });
    add(kStateProject, [&] {
        return q.is_null(10) ? json()
                             : JsonMembers()
                                   .add("icon", int_or_null(q, 12))
                                   .add("id", q.text(10))
                                   .add("position", int_or_null(q, 13))
                                   .add("value", q.text(11))
                                   .take();
    });
    add(kTags, [&] { return refs_of(rel.tags, id); });
    // refs_of gives the list away, so it is taken once and shared by the three members below.
    json times = w[kTimeEntries] || w[kTrackingTimes] || w[kTotalTrackedTime] ? refs_of(rel.entries, id) : json();
    add(kTimeEntries, [&] { return times; });
    // Has to run before trackingTimes moves the entries out: durations of 60 and 90 add up to 150
    // here and would give 0 after it.
    add(kTotalTrackedTime, [&] {
        std::int64_t total = 0;
        for (const auto& entry : times) total += entry.value("duration", std::int64_t{0});
        return json(total);
    });
    add(kTrackingTimes, [&] { return std::move(times); });
    // The count depends on the viewer, unknown here; records_answer puts the real one in
    // "_unread".
    add(kUnread, [&] { return json(0); });
    add(kUpdated, [&] { return json(); });
    add(kUpdatedAt, [&] { return json(q.text(33)); });
    add(kUserPosition, [&] { return real_or_null(q, 25); });
    add(kUsers, [&] { return refs_of(rel.users, id); });
    add(kYjsState, [&] { return text_or_null(q, 5); });
    return task.take();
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

// The result follows `ids`, with repeats kept and unknown ids left out, so it can be shorter than
// the list.
std::vector<json> task_records(storage::Database& db, const std::vector<std::string>& ids, const TaskAsks& asks) {
    std::vector<json> out;
    if (ids.empty()) return out;
    const std::string id_list = json(ids).dump();
    const Wanted wanted = wanted_by(asks);

    // The relations first, so each record is built whole, in key order, as its row is read.
    Relations rel = relations_of(db, id_list, wanted);
    std::unordered_map<std::string, json> found;
    if (auto q = db.prepare(kTaskColumns)) {
        q->bind(1, id_list);
        while (q->step()) {
            std::string id = q->text(0);
            found.emplace(std::move(id), task_from_row(*q, rel, wanted));
        }
    }
    if (found.empty()) return out;

    out.reserve(ids.size());
    std::unordered_map<std::string, std::size_t> placed;  // a caller's list may name a task twice
    for (const auto& id : ids) {
        if (auto again = placed.find(id); again != placed.end()) {
            // The first occurrence was moved out of `found`, so a repeat is copied from the
            // output: for A, B, A the third record copies out[0].
            out.push_back(out[again->second]);
            continue;
        }
        auto row = found.find(id);
        if (row == found.end()) continue;
        // Noted before the push, when out.size() is still the index the record will get; a loop
        // index would be off once an id was skipped.
        placed.emplace(id, out.size());
        out.push_back(std::move(row->second));
    }
    return out;
}

// Does not filter: deleted tasks and templates are returned too, marked by `deleted` and
// `is_template` for the caller to test.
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
