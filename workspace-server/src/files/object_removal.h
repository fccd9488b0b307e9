#pragma once
// Stored objects leave storage with the last file record that names them. A purge queues the
// objects of the files it removes (the original and its `_preview` thumbnail) in its own
// transaction; once that has committed, a sweep removes each queued object that no file record
// names any more (copies of a file share one object) and takes it off the queue. A purge that
// rolls back has removed nothing, and a sweep missed by a crash runs at the next start.
//
// Ownership: ObjectRemoval holds the objects folder only; the workspace owns the one instance and
// puts it in the resolvers' services.
// Threading: queue_objects_of uses the caller's transaction; sweep() may run on several threads
// at once (removing an object twice is harmless), each with its own connection.

#include <filesystem>
#include <string>
#include <string_view>

#include "graphql/context.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::files {

// Queues the objects of the files that `file_ids_sql` selects (constant SQL of this code base:
// a SELECT of file ids with ?1 bound to `bound`). Call before those files' rows are deleted.
Status queue_objects_of(storage::Database& tx, const std::string& file_ids_sql, const std::string& bound);

class ObjectRemoval {
public:
    explicit ObjectRemoval(std::filesystem::path objects) : objects_(std::move(objects)) {}
    // Removes the queued objects no file names; one that cannot be removed stays queued (logged)
    // for the next sweep.
    void sweep(storage::Database& db) const;

private:
    std::filesystem::path objects_;
};

// Sweeps with the request's ObjectRemoval service, when the workspace has one.
void sweep_removed_objects(const graphql::ResolveParams& p);

}  // namespace qv::files
