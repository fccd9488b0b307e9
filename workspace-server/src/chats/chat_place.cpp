/*
 * Turns request arguments into a chat, checks that a user may use it and lists its readers.
 * chat_of_args leaves team_id empty; chat_for_viewer fills it in once access is granted, so it has
 * to run before the team is used. Access follows space membership for project and task chats and
 * the member rows for private ones.
 */
#include "chats/chat_place.h"

#include "chats/chat_support.h"
#include "tasks/space_access.h"
#include "tasks/task_record.h"

namespace qv::chats {

Result<ChatPlace> chat_of_args(const nlohmann::json& args) {
    std::optional<ChatPlace> found;
    for (const char* kind : {"project", "task", "privat", "meetingroom", "invitation"}) {
        auto it = args.find(kind);
        // An explicit null counts as not given, so a project id beside a null task names one chat.
        if (it == args.end() || it->is_null()) continue;
        if (found) return refusal("Name exactly one chat");
        if (!it->is_string()) return refusal(kChatNotFound);
        found = ChatPlace{kind, it->get<std::string>(), {}};
    }
    if (!found) return refusal("Name exactly one chat");
    // Checked after the loop, so that a meeting room named beside a project is refused as two
    // chats.
    if (found->kind == "meetingroom" || found->kind == "invitation" || !valid_id(found->id)) return refusal(kChatNotFound);
    return *found;
}

Result<ChatPlace> chat_for_viewer(storage::Database& db, ChatPlace chat, const std::string& user_id) {
    if (chat.kind == "project") {
        auto space = tasks::space_for_viewer(db, chat.id, user_id);
        if (!space) return refusal(kChatNotFound);
        chat.team_id = space->team_id;
        return chat;
    }
    if (chat.kind == "task") {
        auto task = tasks::find_task(db, chat.id);
        if (!task || task->deleted || task->is_template) return refusal(kChatNotFound);
        auto space = tasks::space_for_viewer(db, task->project_id, user_id);
        if (!space) return refusal(kChatNotFound);
        chat.team_id = space->team_id;
        return chat;
    }
    if (chat.kind == "privat") {
        std::string team = tasks::current_team(db, user_id);
        auto q = db.prepare(
            "SELECT p.team_id FROM privats p JOIN privat_members m ON m.privat_id = p.id AND m.user_id = ?2 "
            "WHERE p.id = ?1 AND p.team_id = ?3");
        // An empty current team is refused before the query is run, and ?3 hides conversations of
        // the user's other teams.
        if (team.empty() || !q || !q->bind(1, chat.id).bind(2, user_id).bind(3, team).step()) return refusal(kChatNotFound);
        chat.team_id = q->text(0);
        return chat;
    }
    return refusal(kChatNotFound);
}

std::vector<std::string> chat_audience(storage::Database& db, const ChatPlace& chat) {
    if (chat.kind == "project") return tasks::space_members(db, chat.id);
    if (chat.kind == "task") {
        auto task = tasks::find_task(db, chat.id);
        return task ? tasks::space_members(db, task->project_id) : std::vector<std::string>{};
    }
    // Any kind other than project or task is read as a private conversation; a failed prepare
    // gives an empty list.
    std::vector<std::string> ids;
    auto q = db.prepare("SELECT user_id FROM privat_members WHERE privat_id = ?1 ORDER BY user_id");
    if (!q) return ids;
    q->bind(1, chat.id);
    while (q->step()) ids.push_back(q->text(0));
    return ids;
}

}  // namespace qv::chats
