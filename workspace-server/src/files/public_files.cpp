// Public copies of pictures (covers): an image the caller uploaded for it (or, from older
// clients, sent as a data address), or a picture file the caller can reach, is copied to a public object any viewer can load (covers show on shared
// pages too). Only real pictures are copied: the bytes must carry a picture signature, and the
// copy is stored under that type, whatever the client called it. Also the cover suggestions.
#include <algorithm>

#include "app/secrets.h"
#include "files/file_access.h"
#include "files/file_input.h"
#include "files/file_support.h"
#include "files/files.h"
#include "tasks/space_access.h"

namespace qv::files {
namespace {

constexpr const char* kCoversFolder = "covers";
constexpr int kDefaultSuggestions = 9;
constexpr int kMaxSuggestions = 30;

struct Picked {
    std::string bytes;
    std::string name;
    // An upload made only to become this copy, removed once copied.
    std::string staged;
};

// Where a caller uploads a picture meant only to become a cover (through a signed address, as
// any upload): their own folder of their team's covers.
std::string staging_prefix(const std::string& team, const std::string& me) {
    return team + "/" + kCoversFolder + "/" + me + "/";
}

// A stored picture's bytes, refused before reading when the object is too large to be a picture.
Result<std::string> picture_bytes(const FilesContext& context, const std::string& path) {
    auto found = app::find_object(context.objects, path);
    if (!found) return Error{"The file's content is not stored"};
    std::error_code ec;
    if (std::filesystem::file_size(found->file, ec) > app::kMaxPictureBytes || ec) return Error{"Image is too large"};
    auto object = app::read_object(context.objects, path);
    if (!object) return Error{"The file's content is not stored"};
    return std::move(object->bytes);
}

Result<Picked> picked_bytes(storage::Database& db, const FilesContext& context, const ResolveParams& p, const std::string& me,
                            const std::string& team) {
    if (sent_value(p, "fileId")) {
        auto row = file_for_viewer(db, text_arg(p, "fileId"), me);
        if (!row) return Error{"File not found"};
        auto bytes = picture_bytes(context, row->location);
        if (!bytes) return Error{bytes.error()};
        return Picked{std::move(*bytes), row->name, {}};
    }
    const std::string file = text_arg(p, "file");
    if (file.rfind("data:", 0) != 0 && app::valid_object_path(file)) {
        if (file.rfind(staging_prefix(team, me), 0) != 0) return Error{"File not found"};
        auto bytes = picture_bytes(context, file);
        if (!bytes) return Error{bytes.error()};
        return Picked{std::move(*bytes), trimmed(text_arg(p, "name")), file};
    }
    auto data = parse_data_address(file);
    if (!data) return Error{"Send an image as a data address"};
    return Picked{std::move(data->bytes), trimmed(text_arg(p, "name")), {}};
}

}  // namespace

Status register_public_files(graphql::Resolvers& r, std::shared_ptr<const FilesContext> context) {
    auto upload = [context](const ResolveParams& p) -> FieldValue {
        if (!p.viewer()) return accounts::no_session(p);
        auto db = store_of(p).connection();
        if (!db) return accounts::internal_error();
        const std::string& me = p.viewer()->user_id;
        std::string team = tasks::current_team(**db, me);
        if (team.empty()) return accounts::not_allowed();
        if (sent_value(p, "folder") && text_arg(p, "folder") != kCoversFolder) return FieldValue::error("Unknown folder");
        auto picked = picked_bytes(**db, *context, p, me, team);
        if (!picked) return FieldValue::error(picked.error());
        if (picked->bytes.size() > app::kMaxPictureBytes) return FieldValue::error("Image is too large");
        const std::string type = sniff_image_type(picked->bytes);
        if (type.empty()) return FieldValue::error("Please select an image file");
        std::string name = picked->name.substr(0, kMaxName);
        if (name.empty()) name = "cover";
        const std::string path = std::string(app::kPublicSegment) + "/" + team + "/" + kCoversFolder + "/" + app::random_hex(16);
        if (auto s = app::write_object(context->objects, path, type, picked->bytes); !s) {
            log::error("files.public_copy_failed", {{"error", s.error()}});
            return accounts::internal_error();
        }
        auto q = (*db)->prepare(
            "INSERT INTO public_files (path, team_id, author_id, name, type, size, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        if (!q || !q->bind(1, path).bind(2, team).bind(3, me).bind(4, name).bind(5, type)
                      .bind(6, static_cast<std::int64_t>(picked->bytes.size())).bind(7, tasks::now_iso()).run()) {
            return accounts::internal_error();
        }
        if (!picked->staged.empty()) {
            if (auto removed = app::remove_object(context->objects, picked->staged); !removed) {
                log::warn("files.staged_cover_left", {{"error", removed.error()}});
            }
        }
        return FieldValue::own(json{{"url", context->signer->public_address(path)},
                                    {"path", path},
                                    {"mimeType", type},
                                    {"size", static_cast<double>(picked->bytes.size())}});
    };
    auto suggest = [context](const ResolveParams& p) -> FieldValue {
        if (!p.viewer()) return accounts::no_session(p);
        auto db = store_of(p).connection();
        if (!db) return accounts::internal_error();
        std::string team = tasks::current_team(**db, p.viewer()->user_id);
        if (team.empty()) return accounts::not_allowed();
        auto count = static_cast<int>(std::clamp<std::int64_t>(int_arg(p, "value").value_or(kDefaultSuggestions), 1, kMaxSuggestions));
        std::vector<FieldValue> items;
        for (auto& pic : context->pictures->suggest(**db, team, text_arg(p, "name"), count)) {
            items.push_back(FieldValue::own(json{{"img", std::move(pic.img)}, {"name", std::move(pic.name)}}));
        }
        return FieldValue::list(std::move(items));
    };
    for (auto s : {r.mutation("uploadPublicFile", upload), r.query("suggestPics", suggest)}) {
        if (!s) return s;
    }
    return ok_status();
}

Status register_file_resolvers(graphql::Resolvers& r, const Settings& settings) {
    auto signer = app::storage_signer(settings);
    if (!signer) return Error{"storage signer: " + signer.error()};
    auto context = std::make_shared<FilesContext>();
    context->signer = std::make_shared<const app::StorageSigner>(std::move(*signer));
    context->objects = app::objects_folder(settings);
    auto pictures = picture_suggestions(settings.picture_suggestions, context->signer);
    if (!pictures) return Error{pictures.error()};
    context->pictures = *pictures;
    for (auto s : {register_file_reads(r, context), register_file_writes(r), register_public_files(r, context),
                   register_folder_resolvers(r)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::files
