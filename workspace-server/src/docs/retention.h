#pragma once
// Deleted documents are kept 30 days (restorable from the recently-deleted list), then purged
// together with their collaboration room.
// Threading: each call opens its own transactions on the given store; never call inside one.

#include <string>

#include "storage/store.h"
#include "util/result.h"

namespace qv::docs {

// Removes the document row and everything stored for its room.
Status purge_doc(storage::Store& store, const std::string& doc_id);
// Purges the documents deleted more than 30 days ago.
Status purge_expired_docs(storage::Store& store);

}  // namespace qv::docs
