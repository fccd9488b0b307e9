#include "chats/read_marks.h"

namespace qv::chats {
namespace {

// The person's mark, with the chat id as ?2 and the person as ?3: fixed texts per chat kind,
// so the kind never reaches SQL text from input.
const char* seen_sql(const std::string& kind) {
    if (kind == "project") return "SELECT chat_seen_at FROM project_members WHERE project_id = ?2 AND user_id = ?3";
    if (kind == "privat") return "SELECT seen_at FROM privat_members WHERE privat_id = ?2 AND user_id = ?3";
    return "SELECT seen_at FROM chat_reads WHERE chat_kind = 'task' AND chat_id = ?2 AND user_id = ?3";
}

// Which messages count as unread for the person bound as ?3 (besides being newer than their
// mark): shared by the single count and the per-page counts.
constexpr const char* kCountsAsUnread =
    "author_id <> ?3 AND deleted_at IS NULL AND type NOT IN ('Activity', 'videoactivity')";

std::string unread_sql(const std::string& kind) {
    return std::string("SELECT COUNT(*) FROM messages WHERE chat_kind = ?1 AND chat_id = ?2 AND ") + kCountsAsUnread +
           " AND created_at > COALESCE((" + seen_sql(kind) + "), '')";
}

}  // namespace

std::string seen_at(storage::Database& db, const std::string& kind, const std::string& chat_id, const std::string& user_id) {
    auto q = db.prepare(seen_sql(kind));
    if (!q || !q->bind(2, chat_id).bind(3, user_id).step() || q->is_null(0)) return {};
    return q->text(0);
}

// One statement per kind, so a long task list costs one indexed count per task; its text is
// put together once, as a page asks for it once per task.
std::int64_t unread_count(storage::Database& db, const std::string& kind, const std::string& chat_id,
                          const std::string& user_id) {
    static const std::string project = unread_sql("project");
    static const std::string privat = unread_sql("privat");
    static const std::string task = unread_sql("task");
    const std::string& sql = kind == "project" ? project : kind == "privat" ? privat : task;
    auto q = db.prepare(sql);
    if (!q || !q->bind(1, kind).bind(2, chat_id).bind(3, user_id).step()) return 0;
    return q->integer(0);
}

std::unordered_map<std::string, std::int64_t> task_unread_counts(storage::Database& db, const std::vector<std::string>& task_ids,
                                                                 const std::string& user_id) {
    std::unordered_map<std::string, std::int64_t> counts;
    if (task_ids.empty()) return counts;
    // The rule of unread_count for kind 'task', grouped by chat.
    static const std::string sql =
        std::string("SELECT m.chat_id, COUNT(*) FROM messages m WHERE m.chat_kind = 'task' AND m.chat_id IN "
                    "(SELECT value FROM json_each(?1)) AND ") +
        kCountsAsUnread +
        " AND m.created_at > COALESCE((SELECT seen_at FROM chat_reads WHERE chat_kind = 'task' AND chat_id = m.chat_id "
        "AND user_id = ?3), '') GROUP BY m.chat_id";
    auto q = db.prepare(sql);
    if (!q) return counts;
    q->bind(1, nlohmann::json(task_ids).dump()).bind(3, user_id);
    while (q->step()) counts.emplace(q->text(0), q->integer(1));
    return counts;
}

nlohmann::json last_message_at(storage::Database& db, const std::string& kind, const std::string& chat_id) {
    auto q = db.prepare(
        "SELECT MAX(created_at) FROM messages WHERE chat_kind = ?1 AND chat_id = ?2 AND deleted_at IS NULL "
        "AND type NOT IN ('Activity', 'videoactivity')");
    if (!q || !q->bind(1, kind).bind(2, chat_id).step() || q->is_null(0)) return nullptr;
    return q->text(0);
}

Status mark_seen(storage::Database& db, const std::string& kind, const std::string& chat_id, const std::string& user_id,
                 const std::string& when) {
    const char* sql = kind == "project"  ? "UPDATE project_members SET chat_seen_at = ?3 WHERE project_id = ?1 AND user_id = ?2"
                      : kind == "privat" ? "UPDATE privat_members SET seen_at = ?3 WHERE privat_id = ?1 AND user_id = ?2"
                                         : "INSERT INTO chat_reads (chat_kind, chat_id, user_id, seen_at) VALUES ('task', ?1, ?2, ?3) "
                                           "ON CONFLICT (chat_kind, chat_id, user_id) DO UPDATE SET seen_at = excluded.seen_at";
    auto q = db.prepare(sql);
    if (!q) return Error{q.error()};
    return q->bind(1, chat_id).bind(2, user_id).bind(3, when).run();
}

}  // namespace qv::chats
