#include "context/permission_table.h"

#include "context/url.h"

namespace qv::host {

void PermissionTable::grant(const std::string& command, PermissionEntry entry) {
    entries_[command].push_back(std::move(entry));
}

const std::vector<PermissionEntry>* PermissionTable::find(std::string_view command) const {
    auto it = entries_.find(command);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> PermissionTable::commands() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [command, entries] : entries_) out.push_back(command);
    return out;
}

namespace {

std::vector<CallingContext> calling_contexts(const PermissionSettings& settings) {
    std::vector<CallingContext> contexts;
    contexts.push_back(CallingContext{.kind = CallingContext::Kind::local, .remote = {}});
    contexts.push_back(CallingContext{
        .kind = CallingContext::Kind::remote,
        .remote = RemotePattern{.scheme = "https", .host = settings.workspace_domain, .any_subdomain = true,
                                .port = std::nullopt, .path_glob = "/*"}});
    // The development address was checked when the configuration was built.
    if (auto dev = parse_url(settings.dev_url); dev && dev->has_authority) {
        std::string prefix = dev->path;
        if (prefix.empty() || prefix.back() != '/') prefix += '/';
        contexts.push_back(CallingContext{
            .kind = CallingContext::Kind::remote,
            .remote = RemotePattern{.scheme = dev->scheme, .host = dev->host, .any_subdomain = false,
                                    .port = dev->effective_port(), .path_glob = prefix + "*"}});
    }
    return contexts;
}

}  // namespace

PermissionTable build_permission_table(const PermissionSettings& settings) {
    PermissionTable table;
    const auto contexts = calling_contexts(settings);
    for (const std::string& command : permitted_commands()) {
        // The shell's "open" would hand any path or program to the desktop; it gets the same
        // address scope as the opener, so a page can open web, mail and phone addresses only.
        const bool opens_address = command == "plugin:opener|open_url" || command == "plugin:shell|open";
        const std::optional<Scope> scope = opens_address ? std::optional<Scope>(Scope::open_addresses) : std::nullopt;
        for (const CallingContext& context : contexts) {
            table.grant(command, PermissionEntry{.context = context,
                                                 .windows = {"main", "meeting-*"},
                                                 .webviews = {},
                                                 .scope = scope});
        }
    }
    // The main window's page re-opens a meeting by showing and focusing its existing window;
    // without this grant the second request for the same meeting would do nothing. Only "main"
    // may do it, and only to meeting windows.
    for (const char* command : {"plugin:window|show", "plugin:window|set_focus"}) {
        for (const CallingContext& context : contexts) {
            table.grant(command, PermissionEntry{.context = context,
                                                 .windows = {"main"},
                                                 .webviews = {},
                                                 .scope = Scope::meeting_window_target});
        }
    }
    return table;
}

}  // namespace qv::host
