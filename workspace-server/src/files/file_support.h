#pragma once
// What the file resolvers share: the store and bus of the request, argument readers, and the
// answers for refusals.
// Threading: stateless helpers; each call runs on the resolver's thread.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "accounts/resolver_support.h"
#include "graphql/resolvers.h"
#include "live/bus.h"
#include "storage/store.h"
#include "tasks/task_support.h"
#include "util/log.h"

namespace qv::files {

using graphql::FieldValue;
using graphql::ResolveParams;
using nlohmann::json;

inline storage::Store& store_of(const ResolveParams& p) { return *p.service<storage::Store>(); }
inline live::Bus& bus_of(const ResolveParams& p) { return *p.service<live::Bus>(); }

// A refusal is an Error whose text reaches the client (marked with a leading '!'); any other
// failure is the store's and is logged, never shown. Either rolls back its transaction.
inline Error refusal(const std::string& message) { return Error{"!" + message}; }
inline FieldValue failure_answer(const std::string& error) {
    if (!error.empty() && error.front() == '!') return FieldValue::error(error.substr(1));
    log::error("files.store_failure", {{"error", error}});
    return accounts::internal_error();
}

inline bool sent(const ResolveParams& p, const char* name) { return p.args.contains(name); }
inline bool sent_value(const ResolveParams& p, const char* name) { return accounts::has_arg(p, name); }
inline std::string text_arg(const ResolveParams& p, const char* name) { return accounts::arg_text(p, name); }
inline bool valid_id(const std::string& id) { return tasks::valid_id(id); }
inline std::optional<std::int64_t> int_arg(const ResolveParams& p, const char* name) {
    if (!sent_value(p, name) || !p.args[name].is_number_integer()) return std::nullopt;
    return p.args[name].get<std::int64_t>();
}

}  // namespace qv::files
