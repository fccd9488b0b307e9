/*
 * Decides read access to a stored object by splitting its path into segments. object_readable
 * first refuses invalid paths, public paths and other teams; place_open then asks the domain the
 * path points to, and named_by_visible_file looks for a live file record only when that place is
 * closed.
 */
#include "files/object_scope.h"

#include <vector>

#include "app/storage_routes.h"
#include "chats/chat_place.h"
#include "docs/doc_access.h"
#include "files/file_access.h"
#include "tasks/space_access.h"
#include "tasks/task_access.h"

namespace qv::files {
namespace {

// Empty segments are kept, and even an empty path gives one entry, so the caller can use front()
// unchecked. "t1/s1/files/c" gives four segments.
std::vector<std::string> segments_of(std::string_view path) {
    std::vector<std::string> parts;
    while (true) {
        auto slash = path.find('/');
        parts.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return parts;
        path.remove_prefix(slash + 1);
    }
}

bool chat_open(storage::Database& db, const char* kind, const std::string& id, const std::string& user_id) {
    return static_cast<bool>(chats::chat_for_viewer(db, chats::ChatPlace{kind, id, ""}, user_id));
}

bool place_open(storage::Database& db, const std::vector<std::string>& s, const std::string& user_id) {
    const auto n = s.size();
    // The fourth segment may be a document or a task id, so both are tried when the space is
    // closed.
    if (n == 5 && s[1] == "docs") {
        return docs::space_open_to(db, s[2], user_id) || docs::doc_for_viewer(db, s[3], user_id).has_value() ||
               static_cast<bool>(tasks::task_for_viewer(db, s[3], user_id));
    }
    if (n == 4 && s[1] == "projects") return chat_open(db, "project", s[2], user_id);
    if (n == 4 && s[1] == "tasks") return chat_open(db, "task", s[2], user_id);
    if (n == 4 && s[1] == "privates") return chat_open(db, "privat", s[2], user_id);
    // This path form doesn't tell the chat's kind, so the same id is tried as each of the three.
    if (n == 4 && s[1] == "chats") {
        return chat_open(db, "project", s[2], user_id) || chat_open(db, "task", s[2], user_id) ||
               chat_open(db, "privat", s[2], user_id);
    }
    if (n == 4 && s[2] == "files") return docs::space_open_to(db, s[1], user_id);
    return false;
}

// A live file the person may see names the object as its original or its thumbnail.
bool named_by_visible_file(storage::Database& db, std::string_view path, const std::string& user_id) {
    std::string original(path);
    const auto suffix = app::kThumbnailSuffix;
    // "t1/s1/files/c_preview" is also looked up as "t1/s1/files/c"; a path without the suffix
    // binds the same value twice.
    if (original.size() > suffix.size() && original.compare(original.size() - suffix.size(), suffix.size(), suffix) == 0) {
        original.resize(original.size() - suffix.size());
    }
    auto q = db.prepare("SELECT id FROM files WHERE (location = ?1 OR location = ?2) AND deleted_at IS NULL");
    if (!q) return false;
    q->bind(1, path).bind(2, original);
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    // Several records can name one object; a single visible one is enough.
    for (const auto& id : ids) {
        if (file_for_viewer(db, id, user_id)) return true;
    }
    return false;
}

}  // namespace

bool object_readable(storage::Database& db, std::string_view path, const std::string& user_id) {
    if (!app::valid_object_path(path) || app::is_public_path(path)) return false;
    auto s = segments_of(path);
    const std::string team = tasks::current_team(db, user_id);
    if (team.empty() || s.front() != team) return false;
    return place_open(db, s, user_id) || named_by_visible_file(db, path, user_id);
}

}  // namespace qv::files
