// Every member of a team has one personal space there, made when they join the team.
#include "spaces/space_writes.h"
#include "spaces/spaces.h"

namespace qv::spaces {

Status ensure_personal_space(storage::Database& db, const std::string& team_id, const std::string& user_id) {
    auto existing = db.prepare(
        "SELECT 1 FROM projects WHERE team_id = ?1 AND author_id = ?2 AND is_personal = 1 AND deleted_at IS NULL");
    if (!existing) return Error{existing.error()};
    if (existing->bind(1, team_id).bind(2, user_id).step()) return ok_status();
    SpaceDraft draft;
    draft.team_id = team_id;
    draft.author_id = user_id;
    draft.name = "Personal";
    draft.color = "#47A1ED";
    draft.personal = true;
    auto created = create_space(db, draft);
    return created ? ok_status() : Status{Error{created.error()}};
}

}  // namespace qv::spaces
