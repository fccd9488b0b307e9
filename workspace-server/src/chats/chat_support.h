#pragma once
// What the chat resolvers share: the store and bus of the request, the clock, argument
// readers, and the answers for refusals.
// Threading: stateless helpers; each call runs on the resolver's thread.

#include <string>

#include <nlohmann/json.hpp>

#include "accounts/resolver_support.h"
#include "graphql/resolvers.h"
#include "live/bus.h"
#include "storage/store.h"
#include "tasks/task_support.h"
#include "util/log.h"

namespace qv::chats {

using graphql::FieldValue;
using graphql::ResolveParams;
using nlohmann::json;

inline storage::Store& store_of(const ResolveParams& p) { return *p.service<storage::Store>(); }
inline live::Bus& bus_of(const ResolveParams& p) { return *p.service<live::Bus>(); }
inline std::string now_iso() { return tasks::now_iso(); }

// A refusal is an Error whose text reaches the client (marked with a leading '!'); any other
// failure is the store's and is logged, never shown. Either rolls back its transaction.
inline Error refusal(const std::string& message) { return Error{"!" + message}; }
inline FieldValue failure_answer(const std::string& error) {
    if (!error.empty() && error.front() == '!') return FieldValue::error(error.substr(1));
    log::error("chats.store_failure", {{"error", error}});
    return accounts::internal_error();
}

inline bool sent_value(const ResolveParams& p, const char* name) { return accounts::has_arg(p, name); }
inline std::string text_arg(const ResolveParams& p, const char* name) { return accounts::arg_text(p, name); }
inline bool valid_id(const std::string& id) { return tasks::valid_id(id); }

inline constexpr const char* kChatNotFound = "Chat not found";
inline constexpr const char* kMessageNotFound = "Message not found";

}  // namespace qv::chats
