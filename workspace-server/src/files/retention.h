#pragma once
// Deleted files and folders are kept 30 days (restorable from the recently-deleted list), then
// purged for good. Purging a folder purges everything under it (sub-folders at any depth, their
// files and documents): nothing of a purged tree comes back at the space's root. Purged files'
// stored objects are queued for removal (files/object_removal.h); copies of a file share one
// object, which stays while any record names it.
// Threading: each call uses the Database it is given, inside the caller's transaction.

#include <string>

#include "storage/database.h"
#include "util/result.h"

namespace qv::files {

// Purges one deleted file.
Status purge_file(storage::Database& tx, const std::string& file_id);
// Purges one deleted folder with its whole tree.
Status purge_folder_tree(storage::Database& tx, const std::string& folder_id);
// Purges the files and folder trees deleted longer ago than the retention period.
Status purge_expired_files(storage::Database& tx);

}  // namespace qv::files
