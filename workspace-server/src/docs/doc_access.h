#pragma once
// Who may see and change a document: a member (joined, not only invited) of the document's
// space, while that space is alive and belongs to the viewer's current team. A document
// without a space is open to the active members of its team. The same rule opens the
// document's collaboration room.
// Threading: each call uses the Database it is given (the caller's thread's connection).

#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"
#include "util/result.h"

namespace qv::docs {

struct DocRow {
    std::string id;
    std::string team_id;
    std::string project_id;  // empty when the document belongs to no space
    std::string author_id;
    bool deleted = false;
};

std::optional<DocRow> find_doc(storage::Database& db, const std::string& doc_id);
// The space when the viewer may work in it: a joined member, the space alive and in their
// current team.
bool space_open_to(storage::Database& db, const std::string& project_id, const std::string& user_id);
// The live document the viewer may reach; nullopt otherwise (missing, deleted or forbidden
// look the same, so ids of other teams' documents cannot be probed).
std::optional<DocRow> doc_for_viewer(storage::Database& db, const std::string& doc_id, const std::string& user_id);
// Spaces of the viewer's current team they have joined.
std::vector<std::string> open_spaces(storage::Database& db, const std::string& user_id);

}  // namespace qv::docs
