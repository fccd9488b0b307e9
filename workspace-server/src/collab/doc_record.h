#pragma once
// The document (`Wall`) record as the schema shapes it, with nested records as references
// (`{ "id": … }`). Documents have no domain of their own yet; this is the shape their
// resolvers and live updates share.
// Threading: each call uses the Database it is given.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/database.h"

namespace qv::collab {

// The document whatever its deletion state; nullopt when no such row.
std::optional<nlohmann::json> doc_record(storage::Database& db, const std::string& doc_id);
// Who may receive the document's live updates: its space's members, or its team's active
// members when it belongs to no space.
std::vector<std::string> doc_audience(storage::Database& db, const std::string& doc_id);

}  // namespace qv::collab
