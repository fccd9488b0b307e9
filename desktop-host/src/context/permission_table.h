#pragma once
// Who may call which host command: a map from command identifier ("plugin:<namespace>|<name>")
// to the grants that admit it. There is no deny list: a command without a matching grant is
// refused. Built once at start; read-only afterwards, so it may be read from any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::host {

// An address pattern: scheme, host (exact, or any sub-domain of `host` when `any_subdomain`),
// port (the scheme's default when absent) and a glob over the path.
struct RemotePattern {
    std::string scheme;
    std::string host;
    bool any_subdomain = false;
    std::optional<std::uint16_t> port;
    std::string path_glob = "/*";
};

// Where the calling page comes from: the host's own scheme, or a remote address pattern.
struct CallingContext {
    enum class Kind { local, remote };
    Kind kind = Kind::local;
    RemotePattern remote;  // only for Kind::remote
};

// Narrows a command's arguments.
enum class Scope {
    open_addresses,         // "url" must match "mailto:*", "tel:*", "http://*" or "https://*"
    meeting_window_target,  // "label" (the window acted on) must match "meeting-*"
};

struct PermissionEntry {
    CallingContext context;
    std::vector<std::string> windows;   // label globs
    std::vector<std::string> webviews;  // label globs
    std::optional<Scope> scope;
};

class PermissionTable {
public:
    void grant(const std::string& command, PermissionEntry entry);
    // Null when the command is not in the table at all.
    [[nodiscard]] const std::vector<PermissionEntry>* find(std::string_view command) const;
    [[nodiscard]] std::size_t command_count() const { return entries_.size(); }
    [[nodiscard]] std::vector<std::string> commands() const;

private:
    std::map<std::string, std::vector<PermissionEntry>, std::less<>> entries_;
};

// The commands open to pages, "plugin:<namespace>|<name>", in namespace order.
const std::vector<std::string>& permitted_commands();

struct PermissionSettings {
    std::string workspace_domain;  // e.g. "quorvane.app": grants https://*.quorvane.app/*
    std::string dev_url;           // grants every path under this address
};

// Every permitted command for windows "main" and "meeting-*" in the three calling contexts, plus
// the grant that lets "main" show and focus meeting windows.
PermissionTable build_permission_table(const PermissionSettings& settings);

}  // namespace qv::host
