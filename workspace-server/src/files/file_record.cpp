/*
 * Turns one row of `files` or `folders` into the JSON object that the resolvers answer with and
 * that live subscribers receive, so both see the same fields. Neither query filters on
 * `deleted_at`, so a softly deleted record can still be read and announced. The publish functions
 * read the row again by id, add the space's members under `_audience` and hand the result to the
 * bus. They must therefore run after the write they announce, or they would send the old values.
 */
#include "files/file_record.h"

#include <algorithm>
#include <cstdlib>

#include "files/file_access.h"
#include "tasks/task_support.h"

namespace qv::files {
namespace {

using nlohmann::json;

// NULL becomes JSON null, not an empty string, so a client can tell an absent value from an empty
// one.
json text_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json(q.text(column)); }
// A link goes out as an object holding just the id: a folder_id of "f1" becomes {"id": "f1"}, and
// NULL becomes null. publish_file relies on this shape when it reads the project back.
json ref_or_null(const storage::Statement& q, int column) { return q.is_null(column) ? json() : json{{"id", q.text(column)}}; }

}  // namespace

// The indexes used below follow the order of the SELECT list, so a column inserted in the middle
// shifts every later one. An unknown id and a failed prepare both give nullopt; a caller can't
// tell them apart.
std::optional<json> file_record(storage::Database& db, const std::string& file_id) {
    auto q = db.prepare(
        "SELECT id, name, type, size, location, code, base64, duration, category, shared, folder_id, project_id, privat_id, "
        "task_id, meetingroom_id, author_id, report, transcription, created_at, updated_at, deleted_at, team_id "
        "FROM files WHERE id = ?1");
    if (!q || !q->bind(1, file_id).step()) return std::nullopt;
    // `size` is parsed from text as a double, and text without a leading number gives 0.
    // `duration` keeps NULL apart from 0.
    return json{{"__typename", "File"},
                {"id", q->text(0)},
                {"name", q->text(1)},
                {"type", q->text(2)},
                {"size", std::strtod(q->text(3).c_str(), nullptr)},
                {"location", q->text(4)},
                {"code", q->text(5)},
                {"base64", text_or_null(*q, 6)},
                {"duration", q->is_null(7) ? json() : json(q->integer(7))},
                {"category", q->text(8)},
                {"shared", q->integer(9) != 0},
                {"folder", ref_or_null(*q, 10)},
                {"project", ref_or_null(*q, 11)},
                {"privat", ref_or_null(*q, 12)},
                {"task", ref_or_null(*q, 13)},
                {"meetingroom", ref_or_null(*q, 14)},
                {"author", ref_or_null(*q, 15)},
                {"report", text_or_null(*q, 16)},
                {"transcription", text_or_null(*q, 17)},
                {"createdAt", q->text(18)},
                {"updatedAt", q->text(19)},
                {"deletedAt", text_or_null(*q, 20)},
                {"_team", q->text(21)}};
}

std::optional<json> folder_record(storage::Database& db, const std::string& folder_id) {
    auto q = db.prepare(
        "SELECT id, name, type, parent_id, project_id, level, task_id, author_id, created_at, updated_at, deleted_at, team_id "
        "FROM folders WHERE id = ?1");
    if (!q || !q->bind(1, folder_id).step()) return std::nullopt;
    return json{{"__typename", "Folder"},
                {"id", q->text(0)},
                {"name", q->text(1)},
                {"type", q->text(2)},
                {"upfolder", ref_or_null(*q, 3)},
                {"project", ref_or_null(*q, 4)},
                {"level", q->integer(5)},
                {"task", ref_or_null(*q, 6)},
                {"author", ref_or_null(*q, 7)},
                {"createdAt", q->text(8)},
                {"updatedAt", q->text(9)},
                {"deletedAt", text_or_null(*q, 10)},
                {"_team", q->text(11)}};
}

void publish_file(live::Bus& bus, storage::Database& db, const std::string& file_id, const std::string& previous_project) {
    auto record = file_record(db, file_id);
    if (!record) return;
    const auto& project = (*record)["project"];
    std::string project_id = project.is_object() ? project["id"].get<std::string>() : std::string();
    // Copied into the record, not moved, because the loop further down still searches it.
    auto audience = space_audience(db, project_id);
    (*record)["_audience"] = audience;
    bus.publish("subFile", *record);
    if (previous_project.empty() || previous_project == project_id) return;
    std::vector<std::string> left;
    // Whoever is in the old space's audience but not in the new one loses the file: with {a, b, c}
    // before and {b, d} now, `left` is {a, c}. b has already received the real record above.
    for (auto& id : space_audience(db, previous_project)) {
        if (std::find(audience.begin(), audience.end(), id) == audience.end()) left.push_back(std::move(id));
    }
    if (left.empty()) return;
    // The deletion exists in this message alone; the row stays alive. The project is set back to
    // the old space because that is where these readers know the file.
    auto gone = *record;
    gone["deletedAt"] = tasks::now_iso();
    gone["project"] = {{"id", previous_project}};
    gone["_audience"] = std::move(left);
    bus.publish("subFile", gone);
}

// A single message is enough: ediFolder changes a folder's name, not its space, so there is no
// former audience to tell.
void publish_folder(live::Bus& bus, storage::Database& db, const std::string& folder_id) {
    auto record = folder_record(db, folder_id);
    if (!record) return;
    (*record)["_audience"] = space_audience(db, (*record)["project"]["id"].get<std::string>());
    bus.publish("subFolder", *record);
}

}  // namespace qv::files
