/*
 * Turns a type name into the table of functions that lists, restores and purges such records, and
 * holds the helpers those tables share. The expiry shown on an item and the cutoff used by the
 * queries both come from kKeptMs, so they agree. Dates travel as text and become milliseconds only
 * for the arithmetic.
 */
#include "trash/deleted_kind.h"

#include <chrono>

#include "graphql/datetime.h"

namespace qv::trash {

const std::vector<const DeletedKind*>& all_kinds() {
    static const std::vector<const DeletedKind*> kinds{&task_kind(),  &list_kind(),     &doc_kind(),  &space_kind(),
                                                       &template_kind(), &file_kind(), &folder_kind()};
    return kinds;
}

const DeletedKind* find_kind(std::string_view type) {
    for (const auto* kind : all_kinds()) {
        if (type == kind->type) return kind;
    }
    return nullptr;
}

nlohmann::json deleted_item(const std::string& id, const char* type, const std::string& name,
                            const std::string& deleted_at, nlohmann::json project) {
    // A date that does not parse gives a null expiresAt; the item is still listed.
    auto deleted = graphql::parse_iso8601(deleted_at);
    return {{"__typename", "DeletedItem"},
            {"id", id},
            {"type", type},
            {"name", name},
            {"deletedAt", deleted_at},
            {"expiresAt", deleted ? nlohmann::json(graphql::format_iso8601(*deleted + kKeptMs)) : nlohmann::json()},
            {"project", std::move(project)}};
}

std::string kept_since() {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return graphql::format_iso8601(now.count() - kKeptMs);
}

Status run_each(storage::Database& tx, const std::vector<const char*>& statements, const std::string& id) {
    for (const char* sql : statements) {
        auto q = tx.prepare(sql);
        // Stops at the first failure; statements already run stay applied until the caller rolls
        // back.
        if (!q) return Error{q.error()};
        if (auto s = q->bind(1, id).run(); !s) return s;
    }
    return ok_status();
}

}  // namespace qv::trash
