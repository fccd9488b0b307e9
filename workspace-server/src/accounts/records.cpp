/*
 * Reads users, teams and memberships with prepared statements and shapes them into rows or JSON
 * objects. Both user lookups share one row reader; a team record is built from the user records of
 * its author and members, and an outsider's view is cut down from a finished team record. The
 * queries differ in whether they skip deleted teams and users and pending memberships, so the
 * choice of function decides what counts as access. A failed statement and an absent row look
 * alike to callers: nothing, false or an empty result.
 */
#include "accounts/records.h"

namespace qv::accounts {
namespace {

// `where` is pasted into the SQL, so it must be a fixed condition that uses ?1; the caller's value
// goes in through bind. The selected columns follow the field order of UserRow, which is filled by
// position, so the two must change together. NULL team and password become empty strings, which is
// what callers test for.
std::optional<UserRow> user_row(storage::Database& db, const char* where, const std::string& key) {
    auto q = db.prepare(std::string("SELECT id, email, COALESCE(team_id, ''), COALESCE(password_hash, ''), verified, "
                                    "deleted_at IS NOT NULL, login FROM users WHERE ") + where);
    if (!q) return std::nullopt;
    q->bind(1, key);
    if (!q->step()) return std::nullopt;
    return UserRow{q->text(0), q->text(1), q->text(2), q->text(3), q->integer(4) != 0, q->integer(5) != 0, q->text(6)};
}

nlohmann::json text_or_null(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json(q.text(column));
}

// Parses with exceptions off: stored text that is not valid JSON becomes null instead of failing
// the whole record.
nlohmann::json json_or_null(const storage::Statement& q, int column) {
    if (q.is_null(column)) return nullptr;
    auto parsed = nlohmann::json::parse(q.text(column), nullptr, false);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

}  // namespace

// A removed account is not found here, even though its row stays in the table.
std::optional<UserRow> find_user_by_email(storage::Database& db, const std::string& email) {
    return user_row(db, "email = ?1 AND deleted_at IS NULL", email);
}

// Returns removed accounts too, with `deleted` set; callers that must refuse them have to check
// it.
std::optional<UserRow> find_user(storage::Database& db, const std::string& id) { return user_row(db, "id = ?1", id); }

std::optional<nlohmann::json> user_record(storage::Database& db, const std::string& user_id, const std::string& team_id) {
    // The LEFT JOIN keeps a user who has no membership in the team: `active` then reads as 0 and
    // the record is still returned. With an inner join such a user would vanish, for example an
    // author who is not a member.
    auto q = db.prepare(
        "SELECT u.id, u.email, u.firstname, u.lastname, u.profile_img, u.description, u.role, u.language, u.theme, "
        "u.login, u.logged, u.device_id, u.verified, u.rate, u.currency, u.onboarding_checklist, u.created_at, "
        "u.updated_at, COALESCE(m.active, 0), u.deleted_at "
        "FROM users u LEFT JOIN team_members m ON m.user_id = u.id AND m.team_id = ?2 WHERE u.id = ?1");
    if (!q) return std::nullopt;
    q->bind(1, user_id).bind(2, team_id);
    if (!q->step()) return std::nullopt;
    // Columns are read by position, so the SELECT list and these numbers must change together.
    // isAuth needs both a verified account (12) and an active membership (18): a verified user
    // with a pending invitation gets false.
    nlohmann::json user{
        {"__typename", "User"},
        {"id", q->text(0)},
        {"email", q->text(1)},
        {"firstname", q->text(2)},
        {"lastname", q->text(3)},
        {"profileImg", text_or_null(*q, 4)},
        {"description", text_or_null(*q, 5)},
        {"role", text_or_null(*q, 6)},
        {"language", text_or_null(*q, 7)},
        {"theme", text_or_null(*q, 8)},
        {"login", q->text(9)},
        {"logged", q->integer(10) != 0},
        {"deviceId", text_or_null(*q, 11)},
        {"isAuth", q->integer(12) != 0 && q->integer(18) != 0},
        {"rate", q->is_null(13) ? nlohmann::json() : nlohmann::json(q->integer(13))},
        {"currency", text_or_null(*q, 14)},
        {"onboardingChecklist", json_or_null(*q, 15)},
        {"createdAt", q->text(16)},
        {"updatedAt", text_or_null(*q, 17)},
        {"deletedAt", text_or_null(*q, 19)},
        {"_teamId", team_id},
    };
    // Stays an empty array when the user has no settings or the statement fails, so the key is
    // present either way.
    nlohmann::json settings = nlohmann::json::array();
    if (auto s = db.prepare("SELECT id, name, active FROM user_settings WHERE user_id = ?1 ORDER BY name")) {
        s->bind(1, user_id);
        while (s->step()) {
            settings.push_back({{"id", s->text(0)}, {"name", s->text(1)}, {"active", s->integer(2) != 0}});
        }
    }
    user["settings"] = std::move(settings);
    return user;
}

std::optional<nlohmann::json> team_record(storage::Database& db, const std::string& team_id) {
    // Deleted teams are returned as well, with deletedAt filled in; access has to be decided
    // separately.
    auto q = db.prepare(
        "SELECT id, name, logo, COALESCE(url, 'app'), storage, owner_id, ambient_answers, reports_ai, meeting_assistant, "
        "brain_mention, onboarding, created_at, deleted_at FROM teams WHERE id = ?1");
    if (!q) return std::nullopt;
    q->bind(1, team_id);
    if (!q->step()) return std::nullopt;
    nlohmann::json team{
        {"__typename", "Team"},
        {"id", q->text(0)},
        {"name", q->text(1)},
        {"logo", text_or_null(*q, 2)},
        {"url", q->text(3)},
        {"storage", static_cast<double>(q->integer(4))},
        {"ambientAnswers", q->integer(6) != 0},
        {"reportsAi", q->integer(7) != 0},
        {"meetingAssistant", q->integer(8) != 0},
        {"brainMention", q->integer(9) != 0},
        {"onboarding", json_or_null(*q, 10)},
        {"createdAt", q->text(11)},
        {"deletedAt", text_or_null(*q, 12)},
    };
    std::string author = q->text(5);
    // The author is looked up by owner_id, not through the member list, and becomes null when that
    // user cannot be read.
    team["author"] = user_record(db, author, team_id).value_or(nlohmann::json());
    nlohmann::json users = nlohmann::json::array();
    nlohmann::json invited = nlohmann::json::array();
    // Deleted users are skipped. Everyone else goes into `invited`, and active, verified members
    // go into `users` as well. With one active, one pending and one deleted member, `users` has
    // one entry and `invited` has two.
    for (const auto& id : member_ids(db, team_id)) {
        auto user = user_record(db, id, team_id);
        if (!user || !(*user)["deletedAt"].is_null()) continue;
        // The copy into `users` must come before the move into `invited`, which empties the
        // object.
        if (is_active_member(db, team_id, id) && (*user)["isAuth"].get<bool>()) users.push_back(*user);
        invited.push_back(std::move(*user));
    }
    team["users"] = std::move(users);
    team["invited"] = std::move(invited);
    return team;
}

// False when the statement fails, so a store error refuses access rather than granting it.
bool is_active_member(storage::Database& db, const std::string& team_id, const std::string& user_id) {
    auto q = db.prepare(
        "SELECT 1 FROM team_members m JOIN teams t ON t.id = m.team_id "
        "WHERE m.team_id = ?1 AND m.user_id = ?2 AND m.active = 1 AND t.deleted_at IS NULL");
    return q && q->bind(1, team_id).bind(2, user_id).step();
}

// True for a pending membership too, and for a deleted team: it tells that a row exists, not that
// access is granted.
bool is_member(storage::Database& db, const std::string& team_id, const std::string& user_id) {
    auto q = db.prepare("SELECT 1 FROM team_members WHERE team_id = ?1 AND user_id = ?2");
    return q && q->bind(1, team_id).bind(2, user_id).step();
}

// Empty when the team is unknown or deleted, or when the query fails, so callers should not
// compare it with an id that may itself be empty.
std::string team_author(storage::Database& db, const std::string& team_id) {
    auto q = db.prepare("SELECT owner_id FROM teams WHERE id = ?1 AND deleted_at IS NULL");
    return q && q->bind(1, team_id).step() ? q->text(0) : std::string();
}

std::vector<std::string> teams_of(storage::Database& db, const std::string& user_id) {
    std::vector<std::string> ids;
    // Oldest team first, by the team's creation rather than by when the user joined.
    auto q = db.prepare(
        "SELECT m.team_id FROM team_members m JOIN teams t ON t.id = m.team_id "
        "WHERE m.user_id = ?1 AND m.active = 1 AND t.deleted_at IS NULL ORDER BY t.created_at");
    if (q) {
        q->bind(1, user_id);
        while (q->step()) ids.push_back(q->text(0));
    }
    return ids;
}

std::vector<std::string> member_ids(storage::Database& db, const std::string& team_id) {
    std::vector<std::string> ids;
    auto q = db.prepare("SELECT user_id FROM team_members WHERE team_id = ?1 ORDER BY rowid");
    if (q) {
        q->bind(1, team_id);
        while (q->step()) ids.push_back(q->text(0));
    }
    return ids;
}

bool is_pending_member(storage::Database& db, const std::string& team_id, const std::string& user_id) {
    // The check on the user matters because removing an account sets its memberships to inactive;
    // without it those rows would look like open invitations.
    auto q = db.prepare(
        "SELECT 1 FROM team_members m JOIN teams t ON t.id = m.team_id JOIN users u ON u.id = m.user_id "
        "WHERE m.team_id = ?1 AND m.user_id = ?2 AND m.active = 0 AND t.deleted_at IS NULL AND u.deleted_at IS NULL");
    return q && q->bind(1, team_id).bind(2, user_id).step();
}

std::vector<std::string> pending_teams_of(storage::Database& db, const std::string& user_id) {
    std::vector<std::string> ids;
    auto q = db.prepare(
        "SELECT m.team_id FROM team_members m JOIN teams t ON t.id = m.team_id JOIN users u ON u.id = m.user_id "
        "WHERE m.user_id = ?1 AND m.active = 0 AND t.deleted_at IS NULL AND u.deleted_at IS NULL ORDER BY m.rowid");
    if (q) {
        q->bind(1, user_id);
        while (q->step()) ids.push_back(q->text(0));
    }
    return ids;
}

// Carries the same keys as team_record, so the schema can resolve either one; private fields hold
// fixed neutral values instead of the team's own.
nlohmann::json outsider_view(const nlohmann::json& team, storage::Database& db, const std::string& viewer_id) {
    nlohmann::json view{{"__typename", "Team"},     {"id", team.value("id", "")},
                        {"name", team.value("name", nlohmann::json())}, {"logo", team.value("logo", nlohmann::json())},
                        {"url", team.value("url", "app")},             {"storage", 0.0},
                        {"ambientAnswers", false},  {"reportsAi", false},
                        {"meetingAssistant", false}, {"brainMention", false},
                        {"onboarding", nullptr},    {"author", nullptr},
                        {"createdAt", team.value("createdAt", nlohmann::json())},
                        {"deletedAt", team.value("deletedAt", nlohmann::json())},
                        {"users", nlohmann::json::array()}, {"invited", nlohmann::json::array()}};
    std::string id = view["id"].get<std::string>();
    // Only the viewer's own record is added, so a pending user can see their invitation but not
    // who else was invited.
    if (is_pending_member(db, id, viewer_id)) {
        if (auto me = user_record(db, viewer_id, id)) view["invited"].push_back(std::move(*me));
    }
    return view;
}

nlohmann::json cookie_user(const UserRow& user) {
    return {{"id", user.id}, {"email", user.email}, {"teamId", user.team_id}};
}

}  // namespace qv::accounts
