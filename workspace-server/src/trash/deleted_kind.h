#pragma once
// One kind of restorable record (a `DeletedItemType`) as the recently-deleted list handles it.
// What a viewer may restore or purge is exactly what `kept` lists for them, so access and the
// 30-day expiry are decided in one place per kind.
// Threading: stateless; every function uses the Database it is given, on the caller's thread;
// restore and purge run inside the caller's transaction.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "live/bus.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::trash {

inline constexpr std::int64_t kKeptMs = 30LL * 86'400'000;

struct DeletedKind {
    const char* type;
    // The viewer's deleted records of this kind in spaces they can see in `team_id`, still kept.
    nlohmann::json (*kept)(storage::Database& db, const std::string& user_id, const std::string& team_id);
    // Brings the record back; returns the ids of every record restored with it, to publish.
    Result<std::vector<std::string>> (*restore)(storage::Database& tx, const std::string& id);
    // Removes the record and what hangs off it for good.
    Status (*purge)(storage::Database& tx, const std::string& id);
    // Purges the records of this kind kept past the expiry.
    Status (*purge_expired)(storage::Database& tx);
    // Publishes a restored record on its domain's live topic.
    void (*publish)(live::Bus& bus, storage::Database& db, const std::string& id);
    // For kinds whose restore depends on who restores (a space comes back with its restorer as
    // a member); used instead of `restore` when set.
    Result<std::vector<std::string>> (*restore_by)(storage::Database& tx, const std::string& id,
                                                   const std::string& user_id) = nullptr;
};

// The kinds this server keeps; nullptr for any other type name.
const DeletedKind* find_kind(std::string_view type);
const std::vector<const DeletedKind*>& all_kinds();

// Adding a kind (files and folders belong to the files domain): define its DeletedKind in the
// domain that owns the records, declare it here and list it in all_kinds() in deleted_kind.cpp.
const DeletedKind& task_kind();
const DeletedKind& list_kind();
const DeletedKind& doc_kind();
const DeletedKind& space_kind();
const DeletedKind& template_kind();
// Defined by the files domain.
const DeletedKind& file_kind();
const DeletedKind& folder_kind();

// A DeletedItem record; `expiresAt` is `deletedAt` + 30 days.
nlohmann::json deleted_item(const std::string& id, const char* type, const std::string& name,
                            const std::string& deleted_at, nlohmann::json project);
// The oldest `deletedAt` still kept, as stored text.
std::string kept_since();
// Removes a space and everything kept in it (tasks, states, tags, documents with their rooms,
// members), for good. The space must already be deleted.
Status purge_space_rows(storage::Database& tx, const std::string& space_id);
// Removes a document and its collaboration room, for good.
Status purge_doc_rows(storage::Database& tx, const std::string& doc_id);
// Runs each statement with ?1 bound to `id`.
Status run_each(storage::Database& tx, const std::vector<const char*>& statements, const std::string& id);

}  // namespace qv::trash
