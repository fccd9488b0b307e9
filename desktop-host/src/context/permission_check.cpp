/*
 * Decides whether a calling page may run a command with given arguments. check_permission fetches
 * the command's entries and tests each for page address, then window or webview label, then
 * argument scope. Entries are alternatives: the first that passes all three tests admits the call,
 * and a command without such an entry is refused.
 */
#include "context/permission_check.h"

#include <algorithm>
#include <array>

#include "context/glob.h"
#include "context/url.h"

namespace qv::host {
namespace {

bool host_matches(const RemotePattern& pattern, const std::string& host) {
    if (!pattern.any_subdomain) return host == pattern.host;
    // "*.domain": at least one label in front of the domain; the bare domain does not match.
    const std::string suffix = "." + pattern.host;
    // The dot is part of the suffix, so for "quorvane.app" the host "team.quorvane.app" matches
    // and "notquorvane.app" does not. The size test also keeps the subtraction from wrapping on
    // shorter hosts.
    return host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool any_glob(const std::vector<std::string>& patterns, const std::string& text) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return glob_match(pattern, text); });
}

// Null covers three cases alike: args is not an object, the name is missing, or the value is not a
// string. Otherwise the pointer refers into args and lives no longer than it.
const nlohmann::json* text_argument(const nlohmann::json& args, const char* name) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(name);
    return it != args.end() && it->is_string() ? &*it : nullptr;
}

}  // namespace

bool context_matches(const CallingContext& context, std::string_view page_url, std::string_view local_scheme) {
    auto url = parse_url(page_url);
    if (!url) return false;
    // A local context compares the scheme alone; host, port and path play no part.
    if (context.kind == CallingContext::Kind::local) return url->scheme == local_scheme;
    const RemotePattern& pattern = context.remote;
    if (!url->has_authority || url->scheme != pattern.scheme || !host_matches(pattern, url->host)) return false;
    Url defaults;
    defaults.scheme = pattern.scheme;
    // A pattern without a port wants its scheme's default, so an https pattern admits a page on
    // port 443 but not one on 8443.
    const auto wanted_port = pattern.port ? pattern.port : defaults.effective_port();
    return url->effective_port() == wanted_port && glob_match(pattern.path_glob, url->path);
}

bool scope_allows(Scope scope, const nlohmann::json& args) {
    switch (scope) {
        case Scope::open_addresses: {
            const auto* url = text_argument(args, "url");
            if (url == nullptr) return false;
            static constexpr std::array<std::string_view, 4> kAllowed = {"mailto:*", "tel:*", "http://*", "https://*"};
            const auto& text = url->get_ref<const std::string&>();
            return std::any_of(kAllowed.begin(), kAllowed.end(),
                               [&](std::string_view pattern) { return glob_match(pattern, text); });
        }
        case Scope::meeting_window_target: {
            const auto* label = text_argument(args, "label");
            return label != nullptr && glob_match("meeting-*", label->get_ref<const std::string&>());
        }
    }
    // Reached only by a value outside the enumeration, which is refused.
    return false;
}

Status check_permission(const PermissionTable& table, std::string_view local_scheme, const Caller& caller,
                        std::string_view command, const nlohmann::json& args) {
    const auto refused = [&](const std::string& why) {
        return Error{std::string(command) + " not allowed: " + why};
    };
    const auto* entries = table.find(command);
    if (entries == nullptr) return refused("the command is not permitted to pages");

    // Affects only the wording of the refusal, not the decision.
    bool context_and_window_matched = false;
    for (const PermissionEntry& entry : *entries) {
        if (!context_matches(entry.context, caller.page_url, local_scheme)) continue;
        // One matching label is enough. An empty list matches nothing, so an entry without webview
        // globs can match by window label only.
        if (!any_glob(entry.windows, caller.window_label) && !any_glob(entry.webviews, caller.webview_label)) continue;
        context_and_window_matched = true;
        // A scope that refuses does not end the search, since a later entry for the same command
        // may still admit the arguments.
        if (!entry.scope || scope_allows(*entry.scope, args)) return ok_status();
    }
    if (context_and_window_matched) return refused("the arguments are outside the permitted scope");
    return refused("window \"" + caller.window_label + "\" at " + caller.page_url + " has no grant for it");
}

}  // namespace qv::host
