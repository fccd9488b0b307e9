#pragma once
// Message and reaction records as the schema shapes them, read from the store. Nested
// records are references (`{ "id": … }`), except a task chat's task (id, name, logo, colour)
// and the thread parent (id, body, author). Each record also carries, under names no
// selection can ask for, its team ("_team") and chat ("_kind", "_chat"), which the live
// updates use to find its audience.
// Threading: each call uses the Database it is given.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "storage/database.h"

namespace qv::chats {

// The message whatever its deletion state; nullopt when no such row.
std::optional<nlohmann::json> message_record(storage::Database& db, const std::string& message_id);
// The columns of one message as stored; an empty file, parent or deletion time means none.
struct MessageColumns {
    std::string id;
    std::string team_id;
    std::string chat_kind;
    std::string chat_id;
    std::string author_id;
    std::string type;
    std::string body;
    nlohmann::json entities;  // the stored list of mentions
    std::string file_id;
    std::string parent_id;
    std::string created_at;
    std::string deleted_at;
};
// The record of a message inserted in the write transaction still open on `tx`, built from
// what was written rather than read back. It has no reactions or replies: none can be added
// before that transaction commits.
nlohmann::json new_message_record(storage::Database& tx, MessageColumns columns);
std::optional<nlohmann::json> reaction_record(storage::Database& db, const std::string& reaction_id);

// The few columns the write paths check.
struct MessageRow {
    std::string id;
    std::string team_id;
    std::string chat_kind;
    std::string chat_id;
    std::string author_id;
    std::string type;
    std::string parent_id;
    std::string create_digest;
    bool deleted = false;
};
std::optional<MessageRow> find_message(storage::Database& db, const std::string& message_id);

}  // namespace qv::chats
