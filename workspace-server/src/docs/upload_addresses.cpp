// Signed storage addresses: PUT addresses for the caller's uploads into their own team's
// storage, and GET addresses for reading stored objects the caller may read. Paths are object keys, never file
// names (the storage folder keys objects by digest), and are held to a narrow alphabet here
// before anything is signed.
#include <chrono>

#include "app/storage_routes.h"
#include "collab/doc_record.h"
#include "docs/doc_support.h"
#include "docs/docs.h"
#include "files/object_scope.h"
#include "tasks/space_access.h"

namespace qv::docs {
namespace {

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string first_segment(const std::string& path) { return path.substr(0, path.find('/')); }

// A path of the form <team>/docs/<space>/<document>/<code> inside a publicly shared document
// of that team may be read by anyone who has the document's address.
bool in_shared_doc(storage::Database& db, const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (parts.size() < 5 || parts[1] != "docs") return false;
    auto q = db.prepare("SELECT 1 FROM docs WHERE id = ?1 AND team_id = ?2 AND shared = 1 AND deleted_at IS NULL");
    return q && q->bind(1, parts[3]).bind(2, parts[0]).step();
}

}  // namespace

Status register_upload_resolvers(graphql::Resolvers& r, std::shared_ptr<const app::StorageSigner> signer) {
    auto upload = [signer](const ResolveParams& p) -> FieldValue {
        if (!p.viewer()) return accounts::no_session(p);
        auto db = store_of(p).connection();
        if (!db) return accounts::internal_error();
        const std::string path = text_arg(p, "filename");
        const std::string type = text_arg(p, "filetype");
        if (!app::valid_object_path(path)) return FieldValue::error("Invalid file name");
        if (!app::valid_content_type(type)) return FieldValue::error("Invalid file type");
        // Uploads go only under the caller's current team.
        std::string team = tasks::current_team(**db, p.viewer()->user_id);
        if (team.empty() || first_segment(path) != team) return accounts::not_allowed();
        auto now = now_seconds();
        json answer{{"original", signer->upload_address(path, type, p.viewer()->user_id, now)}, {"thumbnail", nullptr}};
        std::string thumbnail = path + std::string(app::kThumbnailSuffix);
        if (app::valid_object_path(thumbnail)) {
            answer["thumbnail"] = signer->upload_address(thumbnail, "image/jpeg", p.viewer()->user_id, now);
        }
        return FieldValue::own(std::move(answer));
    };
    // A stored address exchanged for a readable one: for those who may read the place the
    // object was stored for (files/object_scope.h), or for anyone when it belongs to a publicly
    // shared document.
    auto download = [signer](const ResolveParams& p) -> FieldValue {
        std::string path = signer->path_of(text_arg(p, "url"));
        if (path.empty()) return FieldValue::null();
        auto db = store_of(p).connection();
        if (!db) return accounts::internal_error();
        bool reader = p.viewer() && files::object_readable(**db, path, p.viewer()->user_id);
        if (!reader && !in_shared_doc(**db, path)) return FieldValue::null();
        return FieldValue::own(signer->download_address(path, now_seconds()));
    };
    for (auto s : {r.query("signedUploadURL", upload), r.query("signedDownloadPublicURLDoc", download)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::docs
