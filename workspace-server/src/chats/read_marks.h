#pragma once
// Per-person chat state: when each person last viewed a chat (a space's mark is the member
// row's chat_seen_at, a conversation's the participant row's seen_at, a task's a chat_reads
// row), the number of messages they have not seen since, and the time of a chat's newest
// message. Activity lines and one's own messages never count as unread; activity lines do not
// move a chat's last message either.
// Threading: each call uses the Database it is given.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/database.h"
#include "util/result.h"

namespace qv::chats {

// Empty when the person never viewed the chat.
std::string seen_at(storage::Database& db, const std::string& kind, const std::string& chat_id, const std::string& user_id);
std::int64_t unread_count(storage::Database& db, const std::string& kind, const std::string& chat_id,
                          const std::string& user_id);
// The unread counts of many task chats at once, by task id (tasks without unread messages
// are left out): a page of tasks reads them in one statement rather than one per task.
std::unordered_map<std::string, std::int64_t> task_unread_counts(storage::Database& db, const std::vector<std::string>& task_ids,
                                                                 const std::string& user_id);
// The newest message's time, or null when the chat has none.
nlohmann::json last_message_at(storage::Database& db, const std::string& kind, const std::string& chat_id);
Status mark_seen(storage::Database& db, const std::string& kind, const std::string& chat_id, const std::string& user_id,
                 const std::string& when);

}  // namespace qv::chats
