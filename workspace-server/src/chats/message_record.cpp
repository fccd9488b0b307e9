#include "chats/message_record.h"

#include "files/file_record.h"

namespace qv::chats {
namespace {

using nlohmann::json;

json text_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.text(column)); }
json ref(const char* type, const std::string& id) { return json{{"__typename", type}, {"id", id}}; }

json reactions_of(storage::Database& db, const std::string& message_id) {
    json out = json::array();
    auto q = db.prepare("SELECT id, emoji, user_id, created_at FROM reactions WHERE message_id = ?1 ORDER BY created_at, rowid");
    if (!q) return out;
    q->bind(1, message_id);
    while (q->step()) {
        out.push_back({{"__typename", "Reaction"}, {"id", q->text(0)}, {"emoji", q->text(1)}, {"user", ref("User", q->text(2))},
                       {"message", ref("Message", message_id)}, {"createdAt", q->text(3)}, {"deletedAt", nullptr}});
    }
    return out;
}

json replies_of(storage::Database& db, const std::string& message_id) {
    json out = json::array();
    auto q = db.prepare(
        "SELECT id, created_at FROM messages WHERE parent_id = ?1 AND deleted_at IS NULL ORDER BY created_at, rowid");
    if (!q) return out;
    q->bind(1, message_id);
    while (q->step()) out.push_back({{"__typename", "Message"}, {"id", q->text(0)}, {"createdAt", q->text(1)}});
    return out;
}

json parent_of(storage::Database& db, const std::string& parent_id) {
    auto q = db.prepare("SELECT id, body, author_id FROM messages WHERE id = ?1");
    if (!q || !q->bind(1, parent_id).step()) return ref("Message", parent_id);
    return {{"__typename", "Message"}, {"id", q->text(0)}, {"body", q->text(1)}, {"author", ref("User", q->text(2))}};
}

// The attached file as readers select it; a file since deleted (or, never, of another team)
// reads as gone.
json file_of(storage::Database& db, const std::string& file_id, const std::string& team_id) {
    auto file = files::file_record(db, file_id);
    if (!file || (*file)["_team"] != team_id || !(*file)["deletedAt"].is_null()) return json();
    return std::move(*file);
}

json task_of(storage::Database& db, const std::string& task_id) {
    auto q = db.prepare("SELECT id, name, logo, color FROM tasks WHERE id = ?1");
    if (!q || !q->bind(1, task_id).step()) return ref("Task", task_id);
    return {{"__typename", "Task"}, {"id", q->text(0)}, {"name", q->text(1)}, {"logo", text_or_null(*q, 2)},
            {"color", text_or_null(*q, 3)}};
}

}  // namespace

std::optional<json> message_record(storage::Database& db, const std::string& message_id) {
    auto q = db.prepare(
        "SELECT id, team_id, chat_kind, chat_id, author_id, type, body, entities, file_id, parent_id, created_at, deleted_at "
        "FROM messages WHERE id = ?1");
    if (!q || !q->bind(1, message_id).step()) return std::nullopt;
    const std::string kind = q->text(2);
    const std::string chat = q->text(3);
    json entities = json::parse(q->text(7), nullptr, false);
    if (!entities.is_array()) entities = json::array();
    for (auto& e : entities) e["__typename"] = "Entity";
    json message{
        {"__typename", "Message"},
        {"id", q->text(0)},
        {"body", q->text(6)},
        {"type", q->text(5)},
        {"author", ref("User", q->text(4))},
        {"file", q->is_null(8) ? json() : file_of(db, q->text(8), q->text(1))},
        {"privat", kind == "privat" ? ref("Privat", chat) : json()},
        {"project", kind == "project" ? ref("Project", chat) : json()},
        {"task", kind == "task" ? task_of(db, chat) : json()},
        {"meetingroom", nullptr},
        {"entities", std::move(entities)},
        {"reactions", reactions_of(db, message_id)},
        {"parent", q->is_null(9) ? json() : parent_of(db, q->text(9))},
        {"parentId", text_or_null(*q, 9)},
        {"replies", replies_of(db, message_id)},
        {"createdAt", q->text(10)},
        {"deletedAt", text_or_null(*q, 11)},
        {"_team", q->text(1)},
        {"_kind", kind},
        {"_chat", chat},
    };
    return message;
}

std::optional<json> reaction_record(storage::Database& db, const std::string& reaction_id) {
    auto q = db.prepare("SELECT id, emoji, user_id, message_id, created_at FROM reactions WHERE id = ?1");
    if (!q || !q->bind(1, reaction_id).step()) return std::nullopt;
    return json{{"__typename", "Reaction"}, {"id", q->text(0)}, {"emoji", q->text(1)}, {"user", ref("User", q->text(2))},
                {"message", ref("Message", q->text(3))}, {"createdAt", q->text(4)}, {"deletedAt", nullptr}};
}

std::optional<MessageRow> find_message(storage::Database& db, const std::string& message_id) {
    auto q = db.prepare(
        "SELECT id, team_id, chat_kind, chat_id, author_id, type, COALESCE(parent_id, ''), COALESCE(create_digest, ''), "
        "deleted_at IS NOT NULL FROM messages WHERE id = ?1");
    if (!q || !q->bind(1, message_id).step()) return std::nullopt;
    return MessageRow{q->text(0), q->text(1), q->text(2), q->text(3), q->text(4),
                      q->text(5), q->text(6), q->text(7), q->integer(8) != 0};
}

}  // namespace qv::chats
