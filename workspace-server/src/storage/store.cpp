#include "storage/store.h"

#include <unordered_map>

namespace qv::storage {
namespace {

std::atomic<std::uint64_t> g_next_store_id{1};

// Keyed by store id rather than address, so a new store at a freed address never inherits a
// connection to another file.
std::unordered_map<std::uint64_t, std::unique_ptr<Database>>& thread_connections() {
    thread_local std::unordered_map<std::uint64_t, std::unique_ptr<Database>> connections;
    return connections;
}

}  // namespace

Store::Store(std::filesystem::path file) : file_(std::move(file)), id_(g_next_store_id++) {}

Result<std::shared_ptr<Store>> Store::open(const std::filesystem::path& file) {
    auto store = std::make_shared<Store>(file);
    auto db = store->connection();
    if (!db) {
        return Error{db.error()};
    }
    // SQLite creates its log and shared-memory files with the database's own mode, so an owner-only
    // database keeps them owner-only too; files of an older data folder are narrowed here.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        auto path = file;
        path += suffix;
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::replace, ec);
        }
    }
    if (auto migrated = migrate(**db); !migrated) {
        return Error{migrated.error()};
    }
    return store;
}

Result<Database*> Store::connection() {
    auto& connections = thread_connections();
    auto it = connections.find(id_);
    if (it != connections.end()) {
        return it->second.get();
    }
    auto db = Database::open(file_);
    if (!db) {
        return Error{db.error()};
    }
    Database* raw = db->get();
    connections.emplace(id_, std::move(db.value()));
    return raw;
}

void Store::enter() {
    if (auto db = connection()) {
        (*db)->begin_shared_reads();
    }
}

void Store::leave() {
    auto& connections = thread_connections();
    if (auto it = connections.find(id_); it != connections.end()) {
        it->second->end_shared_reads();
    }
}

Status Store::transaction(const std::function<Status(Database&)>& work) {
    auto db = connection();
    if (!db) {
        return Error{db.error()};
    }
    if (auto begun = (*db)->begin_immediate(); !begun) {
        return begun;
    }
    Status result = ok_status();
    try {
        result = work(**db);
    } catch (...) {
        // Left open, the transaction would hold the write lock and the next BEGIN on this
        // thread's connection would fail for good.
        (*db)->rollback();
        throw;
    }
    if (!result) {
        (*db)->rollback();
        return result;
    }
    if (auto committed = (*db)->commit(); !committed) {
        (*db)->rollback();
        return committed;
    }
    return ok_status();
}

}  // namespace qv::storage
