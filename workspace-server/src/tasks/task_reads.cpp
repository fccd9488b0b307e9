// Reading tasks: the board and list pages (`getTasksNew`), the chat-task list, one task with
// its links, the report, and the per-viewer filter of "subTask" deliveries.
#include <algorithm>

#include "accounts/names.h"
#include "chats/read_marks.h"
#include "tasks/space_access.h"
#include "tasks/task_access.h"
#include "tasks/task_query.h"
#include "tasks/task_record.h"
#include "tasks/task_support.h"
#include "tasks/tasks.h"
#include "util/json_read.h"

namespace qv::tasks {
namespace {

// Only an upper limit: a larger `first` is cut down to it, while a negative one passes through
// std::min and is refused by find_tasks.
constexpr std::int64_t kMaxPage = 1000;

// The records as the selection asks for them: nobody else sees these copies, so they can also
// carry the viewer's unread counts ("_unread", which the Task.unread field answers with).
FieldValue records_answer(storage::Database& db, const std::vector<std::string>& ids, const ResolveParams& p) {
    auto records = task_records(db, ids, [&p](std::string_view member) { return p.asks_for(member); });
    if (p.viewer() && p.asks_for("unread") && !records.empty()) {
        auto counts = chats::task_unread_counts(db, ids, p.viewer()->user_id);
        for (auto& record : records) {
            // Matched by id, not by index: ids that are not found yield no record, so the two
            // lists can differ in length. The id is there whatever the selection, as task_from_row
            // adds it unconditionally.
            auto counted = counts.find(record["id"].get_ref<const std::string&>());
            record["_unread"] = counted == counts.end() ? 0 : counted->second;
        }
    }
    std::vector<FieldValue> items;
    items.reserve(records.size());
    for (auto& record : records) items.push_back(FieldValue::own(std::move(record)));
    return FieldValue::list(std::move(items));
}

// Settles which spaces are searched before reading the filters: a sent `project` has to pass the
// viewer check, otherwise the viewer's spaces in the current team are taken. A filter that was not
// sent stays unset in TaskFilter, which keeps its condition out of the SQL.
FieldValue get_tasks_new(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string& me = p.viewer()->user_id;
    std::string team = current_team(**db, me);
    if (team.empty()) return accounts::not_allowed();

    TaskFilter f;
    if (sent_value(p, "project")) {
        std::string project = text_arg(p, "project");
        if (!space_for_viewer(**db, project, me)) return accounts::not_allowed();
        f.projects = {project};
    } else {
        f.projects = spaces_of(**db, me, team);
    }
    // Leaves before the filters are read: a chat list is neither narrowed, sorted nor paged by the
    // arguments below.
    if (bool_member(p.args, "onlyChat", false)) {
        auto ids = chat_tasks(**db, f.projects, me);
        return ids ? records_answer(**db, *ids, p) : failure_answer(ids.error());
    }
    if (sent_value(p, "stateProject")) f.state = text_arg(p, "stateProject");
    // Unset does not filter by assignee, while an empty list selects the tasks nobody is assigned
    // to.
    f.assignees = id_list(p, "assignees");
    if (sent_value(p, "duedate")) f.duedate = text_arg(p, "duedate");
    if (sent_value(p, "name")) f.name = text_arg(p, "name");
    if (sent_value(p, "sort")) f.sort = text_arg(p, "sort");
    if (sent_value(p, "sortDirection")) f.sort_direction = text_arg(p, "sortDirection");
    f.time_zone = text_arg(p, "timeZone");
    if (sent_value(p, "first")) f.first = std::min<std::int64_t>(p.args["first"].get<std::int64_t>(), kMaxPage);
    if (sent_value(p, "skip")) f.skip = p.args["skip"].get<std::int64_t>();
    // add_duedate counts its windows from this instant: with the default of 0, "recently" and the
    // midnights would be those around 1970.
    f.now_ms = now_ms();
    auto ids = find_tasks(**db, f);
    return ids ? records_answer(**db, *ids, p) : failure_answer(ids.error());
}

// Reads twice: task_for_viewer decides whether the viewer may see the task and supplies the
// refusal, then task_record builds the answer. A task that passed the first step but yields no
// record is therefore an internal error.
FieldValue get_task(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    auto row = task_for_viewer(**db, text_arg(p, "id"), p.viewer()->user_id);
    if (!row) return failure_answer(row.error());
    auto record = task_record(**db, row->id);
    return record ? FieldValue::own(std::move(*record)) : accounts::internal_error();
}

// Tasks of the viewer's spaces (or the chosen ones among them) alive during the window:
// created before its end and touched after its start.
FieldValue get_report(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string& me = p.viewer()->user_id;
    std::string team = current_team(**db, me);
    if (team.empty()) return accounts::not_allowed();
    auto mine = spaces_of(**db, me, team);
    std::vector<std::string> projects = mine;
    if (auto chosen = id_list(p, "projects"); chosen && !chosen->empty()) {
        projects.clear();
        for (const auto& id : *chosen) {
            if (std::find(mine.begin(), mine.end(), id) == mine.end()) return accounts::not_allowed();
            projects.push_back(id);
        }
    }
    // Open bounds for a comparison made as text: a timestamp such as "2024-05-01..." sorts after
    // "0000" and before "9999", so a missing date excludes nothing.
    std::string start = "0000";
    std::string end = "9999";
    for (auto [arg, out] : {std::pair{"startdate", &start}, std::pair{"enddate", &end}}) {
        if (!sent_value(p, arg)) continue;
        // Parsed and written again in one format, since the SQL compares text and a date spelled
        // another way could sort wrongly.
        auto ms = graphql::parse_iso8601(text_arg(p, arg));
        if (!ms) return refused(std::string("Invalid ") + arg);
        *out = graphql::format_iso8601(*ms);
    }
    json tasks = json::array();
    if (!projects.empty()) {
        std::string sql =
            "SELECT id FROM tasks WHERE deleted_at IS NULL AND is_template = 0 AND created_at <= ?1 AND updated_at >= ?2 "
            "AND project_id IN (";
        // ?1 and ?2 are the window, so the spaces start at ?3: two of them give "?3, ?4", bound
        // with the same offset below.
        for (std::size_t i = 0; i < projects.size(); ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 3);
        sql += ") ORDER BY created_at, id";
        auto q = (*db)->prepare(sql);
        if (!q) return failure_answer(q.error());
        // The end goes first: ?1 limits created_at and ?2 limits updated_at.
        q->bind(1, end).bind(2, start);
        for (std::size_t i = 0; i < projects.size(); ++i) q->bind(static_cast<int>(i + 3), projects[i]);
        std::vector<std::string> ids;
        while (q->step()) ids.push_back(q->text(0));
        for (auto& record : task_records(**db, ids)) tasks.push_back(std::move(record));
    }
    return FieldValue::own({{"teamTasks", std::move(tasks)}});
}

// Decides per viewer whether a published record is delivered. It relies on the "_teamId" and
// "_audience" that publish_task adds: a record without them, for another team than the `team`
// argument, or whose audience lacks the viewer is skipped.
FieldValue sub_task(const ResolveParams& p) {
    if (!p.viewer()) return FieldValue::skip();
    auto team = p.parent.find("_teamId");
    auto audience = p.parent.find("_audience");
    if (team == p.parent.end() || *team != text_arg(p, "team") || audience == p.parent.end()) return FieldValue::skip();
    for (const auto& id : *audience) {
        if (id == p.viewer()->user_id) return FieldValue::borrow(p.parent);
    }
    return FieldValue::skip();
}

FieldValue github_links(const ResolveParams& p) {
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    auto q = (*db)->prepare(
        "SELECT id, type, github_id, number, title, url, branch, state, metadata, created_at FROM task_links "
        // rowid keeps links made within one millisecond in the order they were added.
        "WHERE task_id = ?1 ORDER BY created_at, rowid");
    if (!q) return accounts::internal_error();
    q->bind(1, p.parent.value("id", std::string()));
    json links = json::array();
    while (q->step()) {
        auto opt = [&](int c) { return q->is_null(c) ? json() : json(q->text(c)); };
        // With exceptions off, unparsable metadata gives a discarded value, answered as null
        // below, so one bad row does not lose the whole list.
        json metadata = q->is_null(8) ? json() : json::parse(q->text(8), nullptr, false);
        links.push_back({{"id", q->text(0)}, {"type", q->text(1)}, {"githubId", opt(2)},
                         {"number", q->is_null(3) ? json() : json(q->integer(3))}, {"title", opt(4)}, {"url", q->text(5)},
                         {"branch", opt(6)}, {"state", opt(7)}, {"metadata", metadata.is_discarded() ? json() : metadata},
                         {"createdAt", q->text(9)}});
    }
    return FieldValue::own(std::move(links));
}

// Subtasks are read on demand (templates select them), alive ones in their panel's order.
FieldValue subtasks(const ResolveParams& p) {
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    // A subtask without a position sorts as if at 0; id settles ties, so the order is the same on
    // each read.
    auto q = (*db)->prepare(
        "SELECT id FROM tasks WHERE parent_id = ?1 AND deleted_at IS NULL ORDER BY COALESCE(user_position, 0), id");
    if (!q) return accounts::internal_error();
    q->bind(1, p.parent.value("id", std::string()));
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    return records_answer(**db, ids, p);
}

}  // namespace

// The braced list is evaluated in full before the loop, so a failure does not stop the later
// registrations; the first one in list order is returned.
Status register_task_reads(graphql::Resolvers& r) {
    for (auto s : {r.query("getTasksNew", get_tasks_new), r.query("getTask", get_task), r.query("getReport", get_report),
                   r.subscription("subTask", sub_task), r.field("Task", "githubLinks", github_links),
                   r.field("Task", "subtasks", subtasks)}) {
        if (!s) return s;
    }
    return ok_status();
}

// Joins the reads above with the module's other groups; here too all of them run and the first
// failure is returned.
Status register_task_resolvers(graphql::Resolvers& r) {
    for (auto s : {register_task_reads(r), register_task_edits(r), register_task_changes(r), register_time_entries(r),
                   register_task_links(r)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::tasks
