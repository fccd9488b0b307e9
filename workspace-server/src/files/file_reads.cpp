// Reading files: the lists (`getFiles`), one file (`getFile`), signed reads of a file's bytes
// (`signedDownloadPublicURL`), the signed addresses inside a File record, and the per-viewer
// filter of "subFile" deliveries.
#include <algorithm>
#include <chrono>

#include "docs/doc_access.h"
#include "files/file_access.h"
#include "files/file_record.h"
#include "files/file_support.h"
#include "files/files.h"
#include "tasks/task_access.h"
#include "tasks/space_access.h"

namespace qv::files {
namespace {

constexpr std::int64_t kDefaultPage = 20;
constexpr std::int64_t kMaxPage = 100;

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

FieldValue records_answer(storage::Database& db, const std::vector<std::string>& ids) {
    std::vector<FieldValue> items;
    for (const auto& id : ids) {
        if (auto record = file_record(db, id)) items.push_back(FieldValue::own(std::move(*record)));
    }
    return FieldValue::list(std::move(items));
}

void bind_or_null(storage::Statement& q, int index, const std::string& value) {
    if (value.empty()) {
        q.bind_null(index);
    } else {
        q.bind(index, value);
    }
}

// One scope, in this priority: a folder (or a task, whose files are listed under its id used
// as a folder), a task, a space (its top level: no folder, task or conversation), a private
// conversation; unscoped, every file of the viewer's spaces. Newest first, one page at a time.
FieldValue get_files(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string& me = p.viewer()->user_id;
    std::string team = tasks::current_team(**db, me);
    if (team.empty()) return accounts::not_allowed();
    json spaces = docs::open_spaces(**db, me);

    std::string folder, task, project;
    if (sent_value(p, "folder")) {
        std::string id = text_arg(p, "folder");
        if (folder_for_viewer(**db, id, me)) {
            folder = id;
        } else if (tasks::task_for_viewer(**db, id, me)) {
            task = id;
        } else {
            return accounts::not_allowed();
        }
    } else if (sent_value(p, "task")) {
        task = text_arg(p, "task");
        if (!tasks::task_for_viewer(**db, task, me)) return accounts::not_allowed();
    } else if (sent_value(p, "project")) {
        project = text_arg(p, "project");
        if (std::find(spaces.begin(), spaces.end(), project) == spaces.end()) return accounts::not_allowed();
    } else if (sent_value(p, "privat")) {
        // Files of private conversations are not kept by this server yet.
        return FieldValue::list({});
    }
    std::string category = text_arg(p, "category");
    if (category == "files" || category == "tasks") category.clear();
    std::int64_t limit = std::clamp<std::int64_t>(int_arg(p, "limit").value_or(kDefaultPage), 0, kMaxPage);
    std::int64_t offset = std::max<std::int64_t>(0, int_arg(p, "offset").value_or(0));

    auto q = (*db)->prepare(
        "SELECT id FROM files WHERE deleted_at IS NULL AND team_id = ?1 AND project_id IN (SELECT value FROM json_each(?2)) "
        "AND (?3 IS NULL OR folder_id = ?3) AND (?4 IS NULL OR task_id = ?4) "
        "AND (?5 IS NULL OR (project_id = ?5 AND folder_id IS NULL AND task_id IS NULL AND privat_id IS NULL)) "
        "AND (?6 IS NULL OR category = ?6) ORDER BY created_at DESC, rowid DESC LIMIT ?7 OFFSET ?8");
    if (!q) return accounts::internal_error();
    q->bind(1, team).bind(2, spaces.dump());
    bind_or_null(*q, 3, folder);
    bind_or_null(*q, 4, task);
    bind_or_null(*q, 5, project);
    bind_or_null(*q, 6, category);
    q->bind(7, limit).bind(8, offset);
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    return records_answer(**db, ids);
}

FieldValue get_file(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    auto row = file_for_viewer(**db, text_arg(p, "file"), p.viewer()->user_id);
    if (!row) return FieldValue::null();
    auto record = file_record(**db, row->id);
    return record ? FieldValue::own(std::move(*record)) : FieldValue::null();
}

// A live file or folder reaches the members of its space in the team subscribed to.
FieldValue for_audience(const ResolveParams& p) {
    if (!p.viewer()) return FieldValue::skip();
    auto team = p.parent.find("_team");
    auto audience = p.parent.find("_audience");
    if (team == p.parent.end() || *team != text_arg(p, "team") || audience == p.parent.end()) return FieldValue::skip();
    for (const auto& id : *audience) {
        if (id == p.viewer()->user_id) return FieldValue::borrow(p.parent);
    }
    return FieldValue::skip();
}

}  // namespace

Status register_file_reads(graphql::Resolvers& r, std::shared_ptr<const FilesContext> context) {
    auto signer = context->signer;
    // A file's bytes for the members of its space, or for anyone while it is shared publicly.
    auto download = [signer](const ResolveParams& p) -> FieldValue {
        auto db = store_of(p).connection();
        if (!db) return accounts::internal_error();
        const std::string id = text_arg(p, "file");
        auto row = p.viewer() ? file_for_viewer(**db, id, p.viewer()->user_id) : std::nullopt;
        if (!row) {
            row = find_file(**db, id);
            if (!row || row->deleted || !row->shared) return FieldValue::null();
        }
        return FieldValue::own(signer->download_address(row->location, now_seconds()));
    };
    auto url = [signer](const ResolveParams& p) -> FieldValue {
        auto location = p.parent.find("location");
        if (location == p.parent.end() || !location->is_string() || location->get<std::string>().empty()) return FieldValue::null();
        return FieldValue::own(signer->download_address(location->get<std::string>(), now_seconds()));
    };
    // A stored thumbnail path becomes a signed address; an inline picture stays as it is.
    auto thumbnail = [signer](const ResolveParams& p) -> FieldValue {
        auto value = p.parent.find("base64");
        if (value == p.parent.end() || !value->is_string()) return FieldValue::null();
        const std::string text = value->get<std::string>();
        if (text.rfind("data:", 0) == 0 || !app::valid_object_path(text)) return FieldValue::own(text);
        return FieldValue::own(signer->download_address(text, now_seconds()));
    };
    for (auto s : {r.query("getFiles", get_files), r.query("getFile", get_file),
                   r.query("signedDownloadPublicURL", download), r.field("File", "url", url),
                   r.field("File", "base64", thumbnail),
                   r.subscription("subFile", for_audience), r.subscription("subFolder", for_audience)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::files
