// The list of commands that pages may call. It is data, not code: one line per namespace.

#include <string_view>
#include <utility>
#include <vector>

#include "context/permission_table.h"

namespace qv::host {
namespace {

using Names = std::vector<std::string_view>;

// A name added here is granted by build_permission_table to "main" and "meeting-*" windows in
// every calling context, with no limit on its arguments. The exceptions are "open_url" of "opener"
// and "open" of "shell", which that function recognizes by their full text to attach the address
// scope; renaming either here means changing it there too. "show" and "set_focus" of "window" are
// absent because they are granted there separately, to "main" only.
const std::vector<std::pair<std::string_view, Names>> kPermitted = {
    {"app", {"bundle_type", "default_window_icon", "identifier", "name", "register_listener", "remove_listener",
             "version", "framework_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
              "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
              "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
                      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
                      "register_action_types", "register_listener", "remove_active", "request_permission", "show"}},
    {"opener", {"open_url"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"shell", {"open"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
              "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"create_webview", "create_webview_window", "get_all_webviews", "internal_toggle_devtools",
                 "webview_position", "webview_size"}},
    {"window", {"available_monitors", "create", "current_monitor", "cursor_position", "get_all_windows",
                "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
                "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                "outer_position", "outer_size", "primary_monitor", "scale_factor", "set_badge_count",
                "set_badge_label", "set_overlay_icon", "theme", "title"}},
};

}  // namespace

// Joins the lists into full identifiers, keeping their order. Callers share one vector, and the
// reference stays valid while the program runs.
const std::vector<std::string>& permitted_commands() {
    // Built on the first call and kept, with the language making concurrent first calls wait. It
    // reads kPermitted, which is itself filled during start-up, so initializers of globals in
    // other source files must not call this function.
    static const std::vector<std::string> commands = [] {
        std::vector<std::string> out;
        for (const auto& [space, names] : kPermitted) {
            for (std::string_view name : names) {
                // "opener" and "open_url" become "plugin:opener|open_url", the exact key
                // PermissionTable::find looks up.
                out.push_back("plugin:" + std::string(space) + "|" + std::string(name));
            }
        }
        return out;
    }();
    return commands;
}

}  // namespace qv::host
