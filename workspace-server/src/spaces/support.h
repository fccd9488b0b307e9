#pragma once
// What the space resolvers share: the store and bus of the request, the caller, argument
// readers, and the answers every resolver gives for a missing session, a refusal or a storage
// failure.

#include <optional>
#include <string>
#include <vector>

#include "accounts/caller.h"
#include "accounts/resolver_support.h"
#include "graphql/resolvers.h"
#include "live/bus.h"
#include "storage/store.h"

namespace qv::spaces {

inline storage::Store& store(const graphql::ResolveParams& p) { return *p.service<storage::Store>(); }
inline live::Bus& bus(const graphql::ResolveParams& p) { return *p.service<live::Bus>(); }

using accounts::arg_text;
using accounts::Caller;
using accounts::has_arg;
using accounts::internal_error;
using accounts::no_session;
using accounts::not_allowed;

inline constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// The string members of a list argument; nullopt when the argument is absent or null.
std::optional<std::vector<std::string>> arg_ids(const graphql::ResolveParams& p, const char* name);
// The trimmed text; empty for a blank one.
std::string trimmed(std::string_view text);
// A REAL column read back exactly (the statement selected it as printf('%.17g', column)).
double real_column(const storage::Statement& q, int column);

}  // namespace qv::spaces
