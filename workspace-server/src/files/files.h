#pragma once
// The files domain: file records of spaces, folders and tasks (`File`), folders (`Folder`),
// signed reads of a file's bytes, public copies of pictures (covers) and picture suggestions,
// and the "subFile" / "subFolder" live updates. Bytes never pass through these resolvers on
// upload: the client stores them with a signed address first and registers the record after.
// Threading: registration happens once at start-up; resolvers run on request threads and use
// that thread's store connection. The context is immutable and shared.

#include <filesystem>
#include <memory>

#include "app/storage_routes.h"
#include "config/settings.h"
#include "files/picture_suggestions.h"
#include "graphql/resolvers.h"
#include "util/result.h"

namespace qv::files {

struct FilesContext {
    std::shared_ptr<const app::StorageSigner> signer;
    std::filesystem::path objects;
    std::shared_ptr<const PictureSuggestions> pictures;
};

Status register_file_resolvers(graphql::Resolvers& resolvers, const Settings& settings);

// Groups of root fields, each registered by its own file.
Status register_file_reads(graphql::Resolvers& resolvers, std::shared_ptr<const FilesContext> context);
Status register_file_writes(graphql::Resolvers& resolvers);
Status register_public_files(graphql::Resolvers& resolvers, std::shared_ptr<const FilesContext> context);
Status register_folder_resolvers(graphql::Resolvers& resolvers);

}  // namespace qv::files
