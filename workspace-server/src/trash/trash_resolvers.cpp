// getDeletedItems, restoreDeletedItem and purgeDeletedItem. An item the viewer cannot see
// (another team's, a space they are not in, or past its expiry) is answered exactly as a
// missing one, so the answer tells nothing about other people's records.
#include <algorithm>

#include "accounts/resolver_support.h"
#include "files/object_removal.h"
#include "live/bus.h"
#include "spaces/access.h"
#include "storage/store.h"
#include "trash/deleted_kind.h"
#include "trash/trash.h"
#include "util/log.h"

namespace qv::trash {
namespace {

using graphql::FieldValue;
using graphql::ResolveParams;

constexpr const char* kNotFound = "Item not found";
// Every type the client may name; the ones this server keeps nothing of are never found.
constexpr const char* kKnownTypes[] = {"task", "doc", "file", "folder", "event", "space", "list", "template"};

storage::Store& store(const ResolveParams& p) { return *p.service<storage::Store>(); }

bool known_type(const std::string& type) {
    return std::any_of(std::begin(kKnownTypes), std::end(kKnownTypes), [&](const char* t) { return type == t; });
}

std::optional<nlohmann::json> kept_item(storage::Database& db, const DeletedKind& kind, const std::string& user_id,
                                        const std::string& id) {
    for (auto& item : kind.kept(db, user_id, spaces::viewer_team(db, user_id))) {
        if (item["id"] == id) return std::move(item);
    }
    return std::nullopt;
}

FieldValue get_deleted_items(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store(p).connection();
    if (!db) return accounts::internal_error();
    const std::string& me = p.viewer()->user_id;
    std::string team = spaces::viewer_team(**db, me);
    nlohmann::json items = nlohmann::json::array();
    for (const auto* kind : all_kinds()) {
        for (auto& item : kind->kept(**db, me, team)) items.push_back(std::move(item));
    }
    // Stored times share one fixed-width format, so text order is time order.
    auto& list = items.get_ref<nlohmann::json::array_t&>();
    std::stable_sort(list.begin(), list.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return a["deletedAt"].get<std::string>() > b["deletedAt"].get<std::string>();
    });
    return FieldValue::own(std::move(items));
}

// Runs `change` on the viewer's kept item named by the arguments, after purging what expired.
// Returns the item as it was listed, or the message to answer with.
template <typename Change>
Result<nlohmann::json> change_item(const ResolveParams& p, Change change) {
    auto db = store(p).connection();
    if (!db) return Error{"Internal error"};
    const std::string id = accounts::arg_text(p, "id");
    const std::string type = accounts::arg_text(p, "type");
    if (!known_type(type)) return Error{"Unknown item type"};
    const DeletedKind* kind = find_kind(type);
    if (kind == nullptr) return Error{kNotFound};
    // Expired records go first, in a transaction of their own: a refusal below rolls back its
    // own work only, and an expired record is never restored.
    if (auto purged = store(p).transaction([&](storage::Database& tx) { return kind->purge_expired(tx); }); !purged) {
        log::error("trash.purge_failure", {{"type", type}, {"error", purged.error()}});
        return Error{"Internal error"};
    }
    nlohmann::json item;
    bool found = false;
    auto status = store(p).transaction([&](storage::Database& tx) -> Status {
        auto kept = kept_item(tx, *kind, p.viewer()->user_id, id);
        if (!kept) return Error{kNotFound};
        found = true;
        item = std::move(*kept);
        return change(tx, *kind);
    });
    // Objects of purged files leave storage only now that the purge has committed.
    files::sweep_removed_objects(p);
    if (!found) return Error{kNotFound};
    if (!status) {
        log::error("trash.store_failure", {{"type", type}, {"error", status.error()}});
        return Error{"Internal error"};
    }
    return item;
}

// The item comes back alive: its answer no longer carries a deletion or an expiry.
FieldValue restore_deleted_item(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    const DeletedKind* kind = find_kind(accounts::arg_text(p, "type"));
    std::vector<std::string> restored;
    auto item = change_item(p, [&](storage::Database& tx, const DeletedKind& k) -> Status {
        const std::string id = accounts::arg_text(p, "id");
        auto ids = k.restore_by != nullptr ? k.restore_by(tx, id, p.viewer()->user_id) : k.restore(tx, id);
        if (!ids) return Error{ids.error()};
        restored = std::move(*ids);
        return ok_status();
    });
    if (!item) return FieldValue::error(item.error());
    if (auto db = store(p).connection(); db && kind != nullptr) {
        for (const auto& id : restored) kind->publish(*p.service<live::Bus>(), **db, id);
    }
    (*item)["deletedAt"] = nullptr;
    (*item)["expiresAt"] = nullptr;
    return FieldValue::own(std::move(*item));
}

FieldValue purge_deleted_item(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto item = change_item(p, [&](storage::Database& tx, const DeletedKind& kind) {
        return kind.purge(tx, accounts::arg_text(p, "id"));
    });
    if (!item) return FieldValue::error(item.error());
    return FieldValue::own(std::move(*item));
}

}  // namespace

Status register_trash_resolvers(graphql::Resolvers& r) {
    for (auto s : {r.query("getDeletedItems", get_deleted_items), r.mutation("restoreDeletedItem", restore_deleted_item),
                   r.mutation("purgeDeletedItem", purge_deleted_item)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::trash
