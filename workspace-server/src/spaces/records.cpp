/*
 * Reads spaces, states and tags into the JSON that resolvers answer with and publishers send.
 * space_record holds every listed member's position and read mark, and fit_to_viewer then lifts
 * out one viewer's pair and drops the rest. Keys that start with an underscore are internal: they
 * carry type, team and member data for the code that routes and fits the record. Deleted rows are
 * read like live ones, with deletedAt set.
 */
#include "spaces/records.h"

#include "spaces/support.h"

namespace qv::spaces {
namespace {

nlohmann::json text_or_null(const storage::Statement& q, int column) {
    return q.is_null(column) ? nlohmann::json() : nlohmann::json(q.text(column));
}

}  // namespace

// There is no filter on deleted_at, because del_project still has to publish and return a space it
// has just marked deleted.
std::optional<nlohmann::json> space_record(storage::Database& db, const std::string& space_id) {
    auto q = db.prepare(
        "SELECT id, name, description, is_personal, logo, color, key, created_at, deleted_at, type, team_id "
        "FROM projects WHERE id = ?1");
    if (!q || !q->bind(1, space_id).step()) return std::nullopt;
    nlohmann::json space{
        {"__typename", "Project"},
        {"id", q->text(0)},
        {"name", q->text(1)},
        {"description", text_or_null(*q, 2)},
        {"isPersonal", q->integer(3) != 0},
        {"logo", text_or_null(*q, 4)},
        {"color", text_or_null(*q, 5)},
        {"key", text_or_null(*q, 6)},
        // Placeholders: the chats domain answers both per viewer (field resolvers on Project).
        {"unread", 0},
        {"lastMessage", nullptr},
        {"createdAt", q->text(7)},
        {"deletedAt", text_or_null(*q, 8)},
        {"position", 0.0},
        {"updated", nullptr},
        {"_type", text_or_null(*q, 9)},
        {"_team", q->text(10)},
    };
    // Deleted users are left out. isAuth needs both an accepted membership and a verified user.
    // The position is printed with 17 significant digits, enough to carry a double through text
    // without loss, and real_column reads it back.
    auto m = db.prepare(
        "SELECT u.id, pm.is_auth AND u.verified, u.firstname, u.lastname, u.profile_img, u.email, "
        "printf('%.17g', pm.position), pm.chat_seen_at "
        "FROM project_members pm JOIN users u ON u.id = pm.user_id "
        "WHERE pm.project_id = ?1 AND u.deleted_at IS NULL ORDER BY pm.joined_at, u.id");
    if (!m) return std::nullopt;
    m->bind(1, space_id);
    // The same rows fill two shapes: an array in joining order for clients, and an object keyed by
    // user id for fit_to_viewer. A member u1 at position 2.5 who has not opened the chat becomes
    // "_members": {"u1": {"position": 2.5, "seen": null}}.
    nlohmann::json users = nlohmann::json::array();
    nlohmann::json members = nlohmann::json::object();
    while (m->step()) {
        users.push_back({{"__typename", "User"},
                         {"id", m->text(0)},
                         {"isAuth", m->integer(1) != 0},
                         {"firstname", m->text(2)},
                         {"lastname", m->text(3)},
                         {"profileImg", text_or_null(*m, 4)},
                         {"email", m->text(5)}});
        members[m->text(0)] = {{"position", real_column(*m, 6)}, {"seen", text_or_null(*m, 7)}};
    }
    space["users"] = std::move(users);
    space["_members"] = std::move(members);
    return space;
}

nlohmann::json fit_to_viewer(const nlohmann::json& space, const std::string& user_id) {
    // The explicit copy is a temporary, so this calls the overload below and not itself.
    return fit_to_viewer(nlohmann::json(space), user_id);
}

nlohmann::json fit_to_viewer(nlohmann::json&& space, const std::string& user_id) {
    nlohmann::json fitted = std::move(space);
    auto members = fitted.find("_members");
    // A record without member data, such as one already fitted, comes back unchanged.
    if (members == fitted.end()) return fitted;
    // A viewer who is not listed keeps the defaults from space_record, position 0 and updated
    // null.
    if (auto own = members->find(user_id); own != members->end()) {
        fitted["position"] = std::move((*own)["position"]);
        fitted["updated"] = std::move((*own)["seen"]);
    }
    // Erased only after the viewer's own values are moved out of it; without this step the other
    // members' positions and read marks would go to the viewer.
    fitted.erase(members);
    return fitted;
}

// The project is given by id alone, which is what publish_in_space reads to find the audience.
std::optional<nlohmann::json> state_record(storage::Database& db, const std::string& state_id) {
    auto q = db.prepare("SELECT id, value, position, icon, project_id, deleted_at FROM states WHERE id = ?1");
    if (!q || !q->bind(1, state_id).step()) return std::nullopt;
    return nlohmann::json{{"__typename", "StateProject"},
                          {"id", q->text(0)},
                          {"value", q->text(1)},
                          {"position", q->integer(2)},
                          {"icon", q->is_null(3) ? nlohmann::json() : nlohmann::json(q->integer(3))},
                          {"project", {{"__typename", "Project"}, {"id", q->text(4)}}},
                          {"deletedAt", text_or_null(*q, 5)}};
}

std::optional<nlohmann::json> tag_record(storage::Database& db, const std::string& tag_id) {
    auto q = db.prepare("SELECT id, name, color, is_sprint, project_id, deleted_at FROM tags WHERE id = ?1");
    if (!q || !q->bind(1, tag_id).step()) return std::nullopt;
    // color and deletedAt stay null when unset, while is_sprint becomes a true or false.
    return nlohmann::json{{"__typename", "Tag"},
                          {"id", q->text(0)},
                          {"name", q->text(1)},
                          {"color", text_or_null(*q, 2)},
                          {"isSprint", q->integer(3) != 0},
                          {"project", {{"__typename", "Project"}, {"id", q->text(4)}}},
                          {"deletedAt", text_or_null(*q, 5)}};
}

}  // namespace qv::spaces
