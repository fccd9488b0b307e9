#pragma once
// File and folder records as the client selects them, and their publication on "subFile" /
// "subFolder" to the members of their space. A file's readable addresses (`url`, and `base64`
// when it is a stored thumbnail) are signed when a reader asks for them, never stored, so a
// published record holds no address that outlives its signature.
// Threading: each call uses the Database it is given; the bus is thread-safe.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "live/bus.h"
#include "storage/database.h"

namespace qv::files {

std::optional<nlohmann::json> file_record(storage::Database& db, const std::string& file_id);
std::optional<nlohmann::json> folder_record(storage::Database& db, const std::string& folder_id);
// Publishes the file to its space's members; when it left `previous_project`, that space's
// members who cannot follow it get it as deleted.
void publish_file(live::Bus& bus, storage::Database& db, const std::string& file_id, const std::string& previous_project = {});
void publish_folder(live::Bus& bus, storage::Database& db, const std::string& folder_id);

}  // namespace qv::files
