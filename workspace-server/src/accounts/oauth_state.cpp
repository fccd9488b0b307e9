/*
 * Decodes the state a browser brings to a sign-in and judges the return address inside it.
 * decode_oauth_state checks only the shape of the JSON, not where redirectUri points, so that
 * address has to pass redirect_allowed before a browser is sent there. redirect_allowed splits
 * both addresses with authority_of and compares the parts. Nothing is shared between calls.
 */
#include "accounts/oauth_state.h"

#include <algorithm>
#include <cctype>

#include "accounts/crypto.h"
#include "util/json_read.h"

namespace qv::accounts {
namespace {

std::string to_url_safe_unpadded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Padding ends the text, and whatever follows the first '=' is dropped: "ab+/==" becomes
        // "ab-_".
        if (c == '=') break;
        out.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
    }
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct Authority {
    std::string scheme;
    std::string host;
    std::string port;
};

// scheme://host[:port] of an absolute address, or nothing when it is not one we can judge.
std::optional<Authority> authority_of(std::string_view uri) {
    // Browsers drop or rewrite some of these characters and read '\' as '/', so they could reach
    // another host than the one parsed here.
    for (char c : uri) {
        if (static_cast<unsigned char>(c) < 0x21 || c == '\\' || c == 0x7f) return std::nullopt;
    }
    auto colon = uri.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    Authority a{lower(uri.substr(0, colon)), {}, {}};
    auto rest = uri.substr(colon + 3);
    auto end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos || authority.empty()) return std::nullopt;
    // The last colon starts the port, so "[::1]:80" splits correctly, while "[::1]" is refused
    // because "1]" is not a number.
    auto port_at = authority.rfind(':');
    if (port_at != std::string_view::npos) {
        a.port = std::string(authority.substr(port_at + 1));
        authority = authority.substr(0, port_at);
        if (a.port.empty() || !std::all_of(a.port.begin(), a.port.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
            return std::nullopt;
        }
    }
    a.host = lower(authority);
    if (a.host.empty()) return std::nullopt;
    return a;
}

}  // namespace

Result<OAuthState> decode_oauth_state(std::string_view encoded) {
    auto bytes = base64url_decode(to_url_safe_unpadded(encoded));
    if (!bytes) return Error{"Invalid sign-in state"};
    auto json = nlohmann::json::parse(*bytes, nullptr, false);
    // With exceptions switched off, malformed JSON comes back as a discarded value.
    if (json.is_discarded() || !json.is_object() || !json.contains("redirectUri") || !json["redirectUri"].is_string()) {
        return Error{"Invalid sign-in state"};
    }
    // Both keys may be absent, but a present one must be text; even null is refused.
    for (const char* key : {"authType", "platform"}) {
        if (json.contains(key) && !json[key].is_string()) return Error{"Invalid sign-in state"};
    }
    OAuthState state;
    state.redirect_uri = json["redirectUri"].get<std::string>();
    state.auth_type = text_member(json, "authType", "signin");
    state.platform = text_member(json, "platform", "desktop");
    state.raw = std::move(json);
    return state;
}

bool redirect_allowed(std::string_view uri, std::string_view web_origin, std::string_view workspace_domain) {
    auto target = authority_of(uri);
    auto ours = authority_of(web_origin);
    if (!target || !ours || (target->scheme != "http" && target->scheme != "https")) return false;
    if (target->scheme == ours->scheme && target->host == ours->host && target->port == ours->port) return true;
    // A team's own host: https only, so a session never travels in the clear to another host.
    std::string domain = lower(workspace_domain);
    if (domain.empty() || target->scheme != "https") return false;
    // The added dot refuses "badexample.com" for "example.com", and the length test refuses a bare
    // ".example.com".
    return target->host.size() > domain.size() + 1 && target->host.ends_with("." + domain);
}

std::string with_query(std::string_view uri, std::string_view query) {
    // The query must precede the fragment: "/a?x=1#top" with "b=2" gives "/a?x=1&b=2#top".
    auto hash = uri.find('#');
    std::string base(uri.substr(0, hash));
    base += base.find('?') == std::string::npos ? '?' : '&';
    base += query;
    if (hash != std::string_view::npos) base += uri.substr(hash);
    return base;
}

}  // namespace qv::accounts
