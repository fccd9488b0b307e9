#pragma once
// The state a sign-in start carries through the identity provider and back: Base64 JSON made by
// the web client, and the check that its return address is one of ours, so the server never
// sends a fresh session to a page someone else chose.
// Threading: pure functions.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "util/result.h"

namespace qv::accounts {

struct OAuthState {
    nlohmann::json raw;        // the whole object, kept for the invitation fields
    std::string redirect_uri;
    std::string auth_type;     // "signin" or "calendar"
    std::string platform;      // "desktop", "ios" or "android"
};

// `encoded` is the query value after URL decoding: Base64 (standard or URL-safe, padding
// optional) of a JSON object with at least a string `redirectUri`.
Result<OAuthState> decode_oauth_state(std::string_view encoded);

// True when `uri` is an http(s) address on the web client's origin, or an https address on a
// sub-domain of the workspace domain (a team's own host). Userinfo, backslashes, control
// characters and other schemes are refused.
bool redirect_allowed(std::string_view uri, std::string_view web_origin, std::string_view workspace_domain);

// `uri` with `query` ("a=b&c=d") added to its query string.
std::string with_query(std::string_view uri, std::string_view query);

}  // namespace qv::accounts
