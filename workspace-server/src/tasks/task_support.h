#pragma once
// What the task resolvers share: the store and bus of the request, the clock, argument
// readers, and the answers for refusals.
// Threading: stateless helpers; each call runs on the resolver's thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "accounts/resolver_support.h"
#include "graphql/datetime.h"
#include "graphql/resolvers.h"
#include "live/bus.h"
#include "storage/store.h"
#include "util/log.h"

namespace qv::tasks {

using graphql::FieldValue;
using graphql::ResolveParams;
using nlohmann::json;

inline storage::Store& store_of(const ResolveParams& p) { return *p.service<storage::Store>(); }
inline live::Bus& bus_of(const ResolveParams& p) { return *p.service<live::Bus>(); }

inline std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
inline std::string now_iso() { return graphql::format_iso8601(now_ms()); }

// A refusal is an Error whose text reaches the client (marked with a leading '!'); any other
// failure is the store's and is logged, never shown. Either rolls back its transaction.
inline Error refusal(const std::string& message) { return Error{"!" + message}; }
inline FieldValue failure_answer(const std::string& error) {
    if (!error.empty() && error.front() == '!') return FieldValue::error(error.substr(1));
    log::error("tasks.store_failure", {{"error", error}});
    return accounts::internal_error();
}
inline FieldValue refused(const std::string& message) { return FieldValue::error(message); }
inline FieldValue not_found() { return FieldValue::error("Task not found"); }

// True when the argument was sent, even as an explicit null (which clears a field).
inline bool sent(const ResolveParams& p, const char* name) { return p.args.contains(name); }
inline bool sent_value(const ResolveParams& p, const char* name) {
    auto it = p.args.find(name);
    return it != p.args.end() && !it->is_null();
}
inline std::string text_arg(const ResolveParams& p, const char* name) { return accounts::arg_text(p, name); }

// Ids as the client makes them (cuid, 24 hex digits, `temp-…` never reaches here) or
// the server does: short runs of letters, digits, `-` and `_`.
inline bool valid_id(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The string ids of a list argument, duplicates removed, order kept; nullopt when absent/null.
inline std::optional<std::vector<std::string>> id_list(const ResolveParams& p, const char* name) {
    auto it = p.args.find(name);
    if (it == p.args.end() || it->is_null()) return std::nullopt;
    std::vector<std::string> ids;
    if (it->is_array()) {
        for (const auto& v : *it) {
            if (!v.is_string()) continue;
            auto id = v.get<std::string>();
            bool seen = false;
            for (const auto& x : ids) seen = seen || x == id;
            if (!seen) ids.push_back(std::move(id));
        }
    }
    return ids;
}

}  // namespace qv::tasks
