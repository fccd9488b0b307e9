#pragma once
// Space, state and tag records as the schema shapes them.
//
// A space record is built once per change and then fitted to each viewer: the sidebar
// position and the chat's read mark are the viewer's own, kept per member under "_members".
// Threading: each call uses the Database it is given.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "storage/database.h"

namespace qv::spaces {

// The space with its members and every member's own fields; nullopt when it does not exist.
std::optional<nlohmann::json> space_record(storage::Database& db, const std::string& space_id);
// The record as `user_id` sees it: their position and read mark (0 and null for a non-member).
nlohmann::json fit_to_viewer(const nlohmann::json& space, const std::string& user_id);
// The same, taking over a record the caller no longer needs instead of copying it.
nlohmann::json fit_to_viewer(nlohmann::json&& space, const std::string& user_id);

std::optional<nlohmann::json> state_record(storage::Database& db, const std::string& state_id);
std::optional<nlohmann::json> tag_record(storage::Database& db, const std::string& tag_id);

}  // namespace qv::spaces
