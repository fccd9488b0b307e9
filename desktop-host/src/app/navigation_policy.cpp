/*
 * Judges addresses against the configured rules. decide_navigation tests in a fixed order: new
 * windows, then mail and phone links, then frames, then top-level pages. An address that does not
 * parse is never a configured origin.
 */
#include "app/navigation_policy.h"

#include <algorithm>

#include "context/permission_check.h"
#include "context/url.h"

namespace qv::host {
namespace {

using shell::NavigationDecision;

// Uses the same scope as the permission check, so navigation and that scope agree on which
// addresses may leave the application.
bool is_external_address(std::string_view url) {
    return scope_allows(Scope::open_addresses, nlohmann::json{{"url", std::string(url)}});
}

}  // namespace

bool is_configured_origin(const NavigationRules& rules, std::string_view url) {
    auto parsed = parse_url(url);
    if (!parsed) return false;
    if (parsed->scheme == rules.local_scheme) return true;
    if (!parsed->has_authority) return false;
    // The whole origin must match, so the same host on another port is refused.
    return std::find(rules.origins.begin(), rules.origins.end(), parsed->origin()) != rules.origins.end();
}

NavigationDecision decide_navigation(const NavigationRules& rules, std::string_view url, bool top_level,
                                     bool new_window) {
    if (new_window) {
        // Pages get no extra windows of their own (meeting windows come from a command).
        return is_external_address(url) ? NavigationDecision::open_externally : NavigationDecision::block;
    }
    auto parsed = parse_url(url);
    if (!parsed) return NavigationDecision::block;
    // Tested before the frame rule, so a mail link inside a frame is handed over too instead of
    // being blocked by the scheme list.
    if (parsed->scheme == "mailto" || parsed->scheme == "tel") return NavigationDecision::open_externally;
    if (!top_level) {
        static const std::vector<std::string> kFrameSchemes = {"http", "https", "about", "data", "blob"};
        const bool ok = parsed->scheme == rules.local_scheme ||
                        std::find(kFrameSchemes.begin(), kFrameSchemes.end(), parsed->scheme) != kFrameSchemes.end();
        return ok ? NavigationDecision::allow : NavigationDecision::block;
    }
    if (is_configured_origin(rules, url) || url == "about:blank") return NavigationDecision::allow;
    return is_external_address(url) ? NavigationDecision::open_externally : NavigationDecision::block;
}

bool media_allowed(const NavigationRules& rules, std::string_view page_url) {
    return is_configured_origin(rules, page_url);
}

}  // namespace qv::host
