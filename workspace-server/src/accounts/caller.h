#pragma once
// The person a resolver acts for. Every signed-in operation starts the same way: a session is
// required, the request thread's store connection is opened, and many operations also need the
// caller's current team. Caller does that once, with the same answers everywhere: the
// missing-session answer (which also clears a stale `user` cookie) and the storage failure.
// Ownership: the connection belongs to the store and to the calling thread; a Caller lives for
// one resolver call. Threading: use on the resolving thread only.

#include <optional>
#include <string>

#include "graphql/resolvers.h"
#include "storage/database.h"
#include "storage/store.h"

namespace qv::accounts {

class Caller {
public:
    // The caller of `p`, or a Caller that holds the answer to give instead.
    static Caller of(const graphql::ResolveParams& p, storage::Store& store);

    // False when there is no caller: answer with refusal().
    explicit operator bool() const { return db_ != nullptr; }
    [[nodiscard]] graphql::FieldValue refusal() const { return refusal_.value_or(graphql::FieldValue::null()); }

    [[nodiscard]] const std::string& id() const { return id_; }
    [[nodiscard]] storage::Database& db() const { return *db_; }
    // The caller's current team when they are an active member of it and it is alive; empty
    // otherwise. Read on first use.
    const std::string& team();

private:
    std::string id_;
    storage::Database* db_ = nullptr;
    std::optional<std::string> team_;
    std::optional<graphql::FieldValue> refusal_;
};

}  // namespace qv::accounts
