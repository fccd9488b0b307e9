/*
 * Turns rows of messages and reactions into JSON records. A stored message and one just inserted
 * both go through record_of, so the two have the same members; they differ in where the columns
 * come from and in whether reactions and replies are looked up. The file, task and parent of a
 * message are fetched by separate queries for each record. find_message stays apart from this and
 * returns plain columns for permission and state checks.
 */
#include "chats/message_record.h"

#include "files/file_record.h"
#include "util/json_members.h"

namespace qv::chats {
namespace {

using nlohmann::json;

// Keeps a stored empty string apart from NULL, unlike none_if_empty, which serves columns where
// the query has already turned NULL into ''.
json text_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.text(column)); }
json none_if_empty(std::string text) { return text.empty() ? json() : json(std::move(text)); }
// Built from the id alone, without a read, so it does not show that the row exists.
json ref(const char* type, std::string id) { return JsonMembers().add("__typename", type).add("id", std::move(id)).take(); }

// The parameters are all strings, so swapped arguments still compile: the message id comes fourth,
// before the creation time.
json reaction_json(std::string id, std::string emoji, std::string user, const std::string& message_id, std::string created_at) {
    return JsonMembers()
        .add("__typename", "Reaction")
        .add("createdAt", std::move(created_at))
        .add("deletedAt", nullptr)
        .add("emoji", std::move(emoji))
        .add("id", std::move(id))
        .add("message", ref("Message", message_id))
        .add("user", ref("User", std::move(user)))
        .take();
}

json reactions_of(storage::Database& db, const std::string& message_id) {
    json out = json::array();
    // Oldest first; rowid settles the order of reactions stored with the same created_at.
    auto q = db.prepare("SELECT id, emoji, user_id, created_at FROM reactions WHERE message_id = ?1 ORDER BY created_at, rowid");
    // If the query cannot be prepared, the message is still answered, with an empty list.
    if (!q) return out;
    q->bind(1, message_id);
    while (q->step()) out.push_back(reaction_json(q->text(0), q->text(1), q->text(2), message_id, q->text(3)));
    return out;
}

json replies_of(storage::Database& db, const std::string& message_id) {
    json out = json::array();
    // Deleted replies are left out here, although their rows stay in the table and message_record
    // can still read them by id.
    auto q = db.prepare(
        "SELECT id, created_at FROM messages WHERE parent_id = ?1 AND deleted_at IS NULL ORDER BY created_at, rowid");
    if (!q) return out;
    q->bind(1, message_id);
    while (q->step()) {
        out.push_back(JsonMembers().add("__typename", "Message").add("createdAt", q->text(1)).add("id", q->text(0)).take());
    }
    return out;
}

json parent_of(storage::Database& db, const std::string& parent_id) {
    auto q = db.prepare("SELECT id, body, author_id FROM messages WHERE id = ?1");
    // When the parent cannot be read, the reply keeps a bare reference, so it still shows as
    // belonging to a thread.
    if (!q || !q->bind(1, parent_id).step()) return ref("Message", parent_id);
    return JsonMembers()
        .add("__typename", "Message")
        .add("author", ref("User", q->text(2)))
        .add("body", q->text(1))
        .add("id", q->text(0))
        .take();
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
    // As with a parent, a task that cannot be read leaves a reference with its id in place of
    // null.
    if (!q || !q->bind(1, task_id).step()) return ref("Task", task_id);
    // Members go in by key order while columns are numbered by the SELECT, hence color from column
    // 3 before logo from column 2.
    return JsonMembers()
        .add("__typename", "Task")
        .add("color", text_or_null(*q, 3))
        .add("id", q->text(0))
        .add("logo", text_or_null(*q, 2))
        .add("name", q->text(1))
        .take();
}

// The record of `c`, its members added in key order (see JsonMembers).
json record_of(storage::Database& db, MessageColumns c, json reactions, json replies) {
    json entities = std::move(c.entities);
    // Stored text that failed to parse arrives as a discarded value, which is not an array, so it
    // reads as no mentions.
    if (!entities.is_array()) entities = json::array();
    for (auto& e : entities) {
        // The type name is added on reading; checked_entities does not store it.
        if (e.is_object()) e["__typename"] = "Entity";
    }
    // A reference into `c`, valid to the end because chat_kind is not moved from below.
    const std::string& kind = c.chat_kind;
    json file = c.file_id.empty() ? json() : file_of(db, c.file_id, c.team_id);
    json task = kind == "task" ? task_of(db, c.chat_id) : json();
    // The lookup has to come before the return statement, which moves parent_id out of `c`.
    json parent = c.parent_id.empty() ? json() : parent_of(db, c.parent_id);
    // At most one of privat, project and task is set, chosen by the chat's kind: for "task", the
    // other two are null. The chat id is copied, not moved, because it is used both for "_chat"
    // and for these references.
    return JsonMembers()
        .add("__typename", "Message")
        .add("_chat", c.chat_id)
        .add("_kind", kind)
        .add("_team", c.team_id)
        .add("author", ref("User", std::move(c.author_id)))
        .add("body", std::move(c.body))
        .add("createdAt", std::move(c.created_at))
        .add("deletedAt", none_if_empty(std::move(c.deleted_at)))
        .add("entities", std::move(entities))
        .add("file", std::move(file))
        .add("id", c.id)
        .add("meetingroom", nullptr)
        .add("parent", std::move(parent))
        .add("parentId", none_if_empty(std::move(c.parent_id)))
        .add("privat", kind == "privat" ? ref("Privat", c.chat_id) : json())
        .add("project", kind == "project" ? ref("Project", c.chat_id) : json())
        .add("reactions", std::move(reactions))
        .add("replies", std::move(replies))
        .add("task", std::move(task))
        .add("type", std::move(c.type))
        .take();
}

}  // namespace

std::optional<json> message_record(storage::Database& db, const std::string& message_id) {
    auto q = db.prepare(
        "SELECT id, team_id, chat_kind, chat_id, author_id, type, body, entities, COALESCE(file_id, ''), "
        "COALESCE(parent_id, ''), created_at, COALESCE(deleted_at, '') FROM messages WHERE id = ?1");
    if (!q || !q->bind(1, message_id).step()) return std::nullopt;
    // Filled by position, so the SELECT list must follow the field order of MessageColumns; nearly
    // all are strings, and a swap would compile. Parsing with exceptions off lets a malformed
    // entities column through to record_of, which replaces it with an empty list.
    MessageColumns c{q->text(0), q->text(1), q->text(2), q->text(3), q->text(4), q->text(5), q->text(6),
                     json::parse(q->text(7), nullptr, false), q->text(8), q->text(9), q->text(10), q->text(11)};
    return record_of(db, std::move(c), reactions_of(db, message_id), replies_of(db, message_id));
}

json new_message_record(storage::Database& tx, MessageColumns columns) {
    // The task, parent and file are still looked up, on `tx`, so only the message's own columns
    // and its two lists are spared a read.
    return record_of(tx, std::move(columns), json::array(), json::array());
}

std::optional<json> reaction_record(storage::Database& db, const std::string& reaction_id) {
    // The message id is column 3 here, whereas reactions_of takes it from its argument and has
    // created_at in that place.
    auto q = db.prepare("SELECT id, emoji, user_id, message_id, created_at FROM reactions WHERE id = ?1");
    if (!q || !q->bind(1, reaction_id).step()) return std::nullopt;
    return reaction_json(q->text(0), q->text(1), q->text(2), q->text(3), q->text(4));
}

// Deleted messages are returned too, with `deleted` set, and the caller decides: own_message and
// check_parent refuse them, while setMessage still treats their id as taken.
std::optional<MessageRow> find_message(storage::Database& db, const std::string& message_id) {
    auto q = db.prepare(
        "SELECT id, team_id, chat_kind, chat_id, author_id, type, COALESCE(parent_id, ''), COALESCE(create_digest, ''), "
        "deleted_at IS NOT NULL FROM messages WHERE id = ?1");
    if (!q || !q->bind(1, message_id).step()) return std::nullopt;
    // Also filled by position, in the order of the fields of MessageRow; the last column is the 0
    // or 1 of the deleted_at test.
    return MessageRow{q->text(0), q->text(1), q->text(2), q->text(3), q->text(4),
                      q->text(5), q->text(6), q->text(7), q->integer(8) != 0};
}

}  // namespace qv::chats
