#pragma once
// The documents domain: listing, reading, creating, editing, duplicating and deleting
// documents (`Wall` records), and the "subDoc" live updates. A document's body lives in its
// collaboration room; this domain seeds, copies and removes rooms as documents come and go.
// Threading: registration happens once at start-up; resolvers run on request threads and use
// that thread's store connection.

#include <memory>

#include "app/storage_routes.h"
#include "config/settings.h"
#include "graphql/resolvers.h"
#include "util/result.h"

namespace qv::docs {

// `settings` name the data folder whose storage key signs upload and download addresses.
Status register_doc_resolvers(graphql::Resolvers& resolvers, const Settings& settings);

// Groups of root fields, each registered by its own file.
Status register_doc_reads(graphql::Resolvers& resolvers);
Status register_doc_writes(graphql::Resolvers& resolvers);
Status register_upload_resolvers(graphql::Resolvers& resolvers, std::shared_ptr<const app::StorageSigner> signer);

}  // namespace qv::docs
