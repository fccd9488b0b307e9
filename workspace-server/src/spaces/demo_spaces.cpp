// The demo team's spaces: enough to click through boards, lists and tags at once.
#include "app/secrets.h"
#include "spaces/space_writes.h"
#include "spaces/spaces.h"
#include "spaces/support.h"

namespace qv::spaces {
namespace {

// `list` is stored as is_sprint, 1 for a list and 0 for a plain tag. kNow is SQL text and has to
// be joined into the statement, while the values are bound.
Status add_tag(storage::Database& db, const std::string& space_id, const char* name, const char* color, bool list) {
    auto insert = db.prepare(std::string("INSERT INTO tags (id, project_id, name, color, is_sprint, created_at) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ") + kNow + ")");
    if (!insert) return Error{insert.error()};
    return insert->bind(1, app::new_server_id()).bind(2, space_id).bind(3, name).bind(4, color)
        .bind(5, std::int64_t{list ? 1 : 0}).run();
}

}  // namespace

// Stops at the first failure and opens no transaction of its own, so rows written before it are
// undone only if the caller has one open.
Status seed_demo_spaces(storage::Database& db, const std::string& team_id, const std::string& owner_id,
                        const std::string& teammate_id) {
    // A user who already has a personal space in the team keeps it, as ensure_personal_space then
    // returns without writing.
    for (const auto& user : {owner_id, teammate_id}) {
        if (auto s = ensure_personal_space(db, team_id, user); !s) return s;
    }
    struct DemoSpace {
        const char* name;
        const char* color;
        const char* lists[2];
        const char* tag;
    };
    constexpr DemoSpace kSpaces[] = {{"Marketing", "#FB8C72", {"Launch campaign", "Newsletter"}, "Social"},
                                     {"Product", "#47A1ED", {"Sprint 1", "Sprint 2"}, "Bug"}};
    for (const auto& demo : kSpaces) {
        SpaceDraft draft;
        draft.team_id = team_id;
        draft.author_id = owner_id;
        draft.name = demo.name;
        draft.color = demo.color;
        draft.members = {teammate_id};
        auto space = create_space(db, draft);
        if (!space) return Error{space.error()};
        // Each space gets two lists and one tag: Marketing gets "Launch campaign" and "Newsletter"
        // with is_sprint 1, then "Social" with 0.
        for (const char* list : demo.lists) {
            if (auto s = add_tag(db, *space, list, "#d5e1e4", true); !s) return s;
        }
        if (auto s = add_tag(db, *space, demo.tag, "#EEEBFF", false); !s) return s;
    }
    return ok_status();
}

}  // namespace qv::spaces
