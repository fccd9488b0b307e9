/*
 * Writes the rows that make up a space: the project row, its memberships and its board states.
 * create_space drives the other functions: it picks a key, inserts the project row, then adds
 * members and default states that refer to the new id. The helpers pass a storage error up and
 * undo nothing themselves, so the caller's transaction is what keeps a half-built space out of the
 * database.
 */
#include "spaces/space_writes.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/secrets.h"
#include "spaces/support.h"

namespace qv::spaces {
namespace {

struct DefaultState {
    const char* value;
    // By this formula 113 is shape 1 in colour 3, and 132 is shape 3 in colour 2.
    std::int64_t icon;  // 100 + shape x 10 + colour
};
// Empty grey, half yellow, half blue, green check: a board from waiting work to finished work.
constexpr std::array kDefaultStates{DefaultState{"Backlog", 100}, DefaultState{"In Progress", 113},
                                    DefaultState{"Review", 111}, DefaultState{"Completed", 132}};

// Distance from a user's last space to a newly placed one: after a highest position of 200 the
// next is 300.
constexpr double kPositionStep = 100.0;

// Deleted projects are not counted, so their keys can be used again. A query that cannot be
// prepared counts as taken, so no key is called free without a lookup.
bool key_taken(storage::Database& db, const std::string& team_id, const std::string& key) {
    auto q = db.prepare("SELECT 1 FROM projects WHERE team_id = ?1 AND key = ?2 AND deleted_at IS NULL");
    return !q || q->bind(1, team_id).bind(2, key).step();
}

}  // namespace

// "Road Map" gives the letters ROADMAP and the first choice ROA. If that is taken, the later
// letters give ROD, ROM, ROA and ROP, then come ROA to ROZ, and at last RAA to RZZ.
std::string space_key(storage::Database& db, const std::string& team_id, const std::string& name) {
    std::string letters;
    for (char c : name) {
        // The cast is needed because isalpha is undefined for negative char values. The test below
        // 128 drops the bytes of accented letters in any locale, so a UTF-8 "Élan" yields LAN.
        if (std::isalpha(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 128) {
            letters.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    // A name with no plain letter, such as "2024", becomes SPC; a short one is padded, so "Q4"
    // becomes QXX.
    if (letters.empty()) letters = "SPC";
    while (letters.size() < 3) letters.push_back('X');
    std::string key = letters.substr(0, 3);
    if (!key_taken(db, team_id, key)) return key;
    // Keep the first two letters and try the name's later letters, then any third letter,
    // then any last two letters.
    for (std::size_t i = 3; i < letters.size(); ++i) {
        std::string candidate = letters.substr(0, 2) + letters[i];
        if (!key_taken(db, team_id, candidate)) return candidate;
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string candidate = letters.substr(0, 2) + c;
        if (!key_taken(db, team_id, candidate)) return candidate;
    }
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            std::string candidate = letters.substr(0, 1) + a + b;
            if (!key_taken(db, team_id, candidate)) return candidate;
        }
    }
    return key;
}

Status add_space_member(storage::Database& db, const std::string& space_id, const std::string& team_id,
                        const std::string& user_id, bool placed) {
    // The maximum is taken over the user's live spaces in this team, so each team has its own
    // order. It is selected as text with 17 significant digits, enough to restore a double
    // exactly.
    auto last = db.prepare(
        "SELECT printf('%.17g', COALESCE(MAX(pm.position), 0)) FROM project_members pm "
        "JOIN projects p ON p.id = pm.project_id WHERE pm.user_id = ?1 AND p.team_id = ?2 AND p.deleted_at IS NULL");
    if (!last) return Error{last.error()};
    // A user with no placed space has a maximum of 0 and gets 100.
    double position = last->bind(1, user_id).bind(2, team_id).step() ? real_column(*last, 0) + kPositionStep : kPositionStep;
    if (!placed) position = 0.0;
    // An existing membership keeps its position and joined_at, and adding it again is no error.
    auto insert = db.prepare(std::string("INSERT INTO project_members (project_id, user_id, position, joined_at) "
                                         "VALUES (?1, ?2, ?3, ") + kNow + ") ON CONFLICT (project_id, user_id) DO NOTHING");
    if (!insert) return Error{insert.error()};
    return insert->bind(1, space_id).bind(2, user_id).bind(3, position).run();
}

Status remove_space_member(storage::Database& db, const std::string& space_id, const std::string& user_id) {
    // The row is really deleted, not marked, so a user who joins again gets a fresh position and
    // joined_at.
    auto remove = db.prepare("DELETE FROM project_members WHERE project_id = ?1 AND user_id = ?2");
    if (!remove) return Error{remove.error()};
    return remove->bind(1, space_id).bind(2, user_id).run();
}

Result<std::string> insert_state(storage::Database& db, const std::string& space_id, const std::string& value,
                                 std::int64_t position, std::optional<std::int64_t> icon) {
    // Zero or less means append: live states at 1 to 4 give 5, and an empty board gives 1. A
    // positive position is stored as it is, without shifting the other states.
    if (position <= 0) {
        auto last = db.prepare("SELECT COALESCE(MAX(position), 0) FROM states WHERE project_id = ?1 AND deleted_at IS NULL");
        if (!last) return Error{last.error()};
        position = (last->bind(1, space_id).step() ? last->integer(0) : 0) + 1;
    }
    std::string id = app::new_server_id();
    auto insert = db.prepare("INSERT INTO states (id, project_id, value, position, icon) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!insert) return Error{insert.error()};
    insert->bind(1, id).bind(2, space_id).bind(3, value).bind(4, position);
    if (icon) {
        insert->bind(5, *icon);
    } else {
        insert->bind_null(5);
    }
    if (auto s = insert->run(); !s) {
        return Error{s.error()};
    }
    return id;
}

Result<std::string> create_space(storage::Database& db, const SpaceDraft& draft) {
    std::string id = app::new_server_id();
    // Empty optional texts are stored as NULL. kNow is joined into the SQL because a bound value
    // would be stored as text instead of being evaluated.
    auto insert = db.prepare(std::string(
        "INSERT INTO projects (id, team_id, name, description, logo, color, key, is_personal, type, author_id, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, NULLIF(?4, ''), NULLIF(?5, ''), NULLIF(?6, ''), ?7, ?8, "
        "NULLIF(?9, ''), ?10, ") + kNow + ", " + kNow + ")");
    if (!insert) return Error{insert.error()};
    auto inserted = insert->bind(1, id).bind(2, draft.team_id).bind(3, draft.name).bind(4, draft.description)
                        .bind(5, draft.logo).bind(6, draft.color).bind(7, space_key(db, draft.team_id, draft.name))
                        .bind(8, std::int64_t{draft.personal ? 1 : 0}).bind(9, draft.is_template ? "template" : "")
                        .bind(10, draft.author_id).run();
    if (!inserted) return Error{inserted.error()};
    // The author comes first and repeats are dropped: author A with members B, A, B gives A, B.
    std::vector<std::string> members{draft.author_id};
    for (const auto& m : draft.members) {
        if (std::find(members.begin(), members.end(), m) == members.end()) members.push_back(m);
    }
    for (const auto& m : members) {
        // A personal space starts unplaced, so the sidebar lists it first among unplaced spaces.
        if (auto s = add_space_member(db, id, draft.team_id, m, !draft.personal); !s) return Error{s.error()};
    }
    std::int64_t position = 1;
    for (const auto& state : kDefaultStates) {
        if (auto s = insert_state(db, id, state.value, position++, state.icon); !s) return Error{s.error()};
    }
    return id;
}

}  // namespace qv::spaces
