#pragma once
// Deleted files and folders are kept 30 days (restorable from the recently-deleted list), then
// their records are purged. Stored objects stay: copies of a file share one object.
// Threading: each call uses the Database it is given, inside the caller's transaction.

#include "storage/database.h"
#include "util/result.h"

namespace qv::files {

Status purge_expired_files(storage::Database& tx);

}  // namespace qv::files
