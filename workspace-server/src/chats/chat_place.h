#pragma once
// Where a message lives: the chat of a space, of a task, or a private conversation, and who
// may read and write there. A space chat is open to the space's members, a task chat to
// whoever can see the task (the members of its space), a conversation to its two
// participants; always only within the viewer's current team. Missing, deleted and forbidden
// chats look the same to the caller, so ids of other teams' chats cannot be probed.
// Threading: each call uses the Database it is given (the caller's thread's connection).

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/database.h"
#include "util/result.h"

namespace qv::chats {

struct ChatPlace {
    std::string kind;  // "project", "task" or "privat": the argument name of the chat's id
    std::string id;
    std::string team_id;
};

// The chat named by the one chat argument of `args` (project, task, privat; meetingroom and
// invitation are named but have no chats here). A refusal when none or several are given.
Result<ChatPlace> chat_of_args(const nlohmann::json& args);
// The chat with its team when `user_id` may use it; a refusal otherwise.
Result<ChatPlace> chat_for_viewer(storage::Database& db, ChatPlace chat, const std::string& user_id);
// Everyone who may read the chat now.
std::vector<std::string> chat_audience(storage::Database& db, const ChatPlace& chat);

}  // namespace qv::chats
