/*
 * Turns the people a request names into user ids and refuses the whole request when one of them is
 * not an active member of the team. Ids and addresses stay apart because edit_space treats a given
 * id list as the whole new membership, but addresses alone as additions.
 */
#include "spaces/space_members.h"

#include "accounts/names.h"
#include "spaces/access.h"
#include "spaces/support.h"

namespace qv::spaces {
namespace {

bool active_in(storage::Database& db, const std::string& team_id, const std::string& user_id) {
    auto q = db.prepare(
        "SELECT 1 FROM team_members m JOIN users u ON u.id = m.user_id "
        "WHERE m.team_id = ?1 AND m.user_id = ?2 AND m.active = 1 AND u.deleted_at IS NULL");
    return q && q->bind(1, team_id).bind(2, user_id).step();
}

// The address is trimmed before the lookup; an empty result means no live user has it.
std::string user_by_email(storage::Database& db, const std::string& email) {
    auto q = db.prepare("SELECT id FROM users WHERE email = ?1 AND deleted_at IS NULL");
    return q && q->bind(1, trimmed(email)).step() ? q->text(0) : std::string();
}

}  // namespace

Result<NamedMembers> named_members(storage::Database& db, const graphql::ResolveParams& p, const std::string& team_id,
                                   const char* ids_arg, const char* emails_arg) {
    NamedMembers named;
    named.ids = arg_ids(p, ids_arg);
    if (named.ids) {
        for (const auto& id : *named.ids) {
            if (!active_in(db, team_id, id)) return Error{accounts::kNotAllowed};
        }
    }
    auto emails = p.args.find(emails_arg);
    if (emails != p.args.end() && emails->is_array()) {
        for (const auto& employee : *emails) {
            // Entries without a text email are skipped, not refused.
            if (!employee.is_object() || !employee.contains("email") || !employee["email"].is_string()) continue;
            // An unknown address and a user outside the team get the same answer below.
            std::string id = user_by_email(db, employee["email"].get<std::string>());
            // People outside the team join it through the team invitation first.
            if (id.empty() || !active_in(db, team_id, id)) return Error{"Invite them to the team first"};
            // Repeated addresses are kept here; edit_space drops them when it merges the lists.
            named.by_email.push_back(id);
        }
    }
    return named;
}

}  // namespace qv::spaces
