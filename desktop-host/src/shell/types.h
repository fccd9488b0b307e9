#pragma once
// Plain values exchanged between the application layer and a platform backend: what to create
// (windows, tray, notifications) and what happened (window, run, tray and menu events, page
// calls, scheme requests). No behaviour; safe to copy between threads.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/image.h"
#include "qv/result.h"

namespace qv::host::shell {

struct WindowSpec {
    std::string label;
    std::string url;
    std::string title;
    int width = 800;
    int height = 600;
    bool visible = true;
    bool focus = true;
    bool fullscreen = false;
    bool resizable = true;
    std::optional<Image> icon;
};

enum class WindowEventKind { close_requested, destroyed, focused, unfocused };

struct WindowEvent {
    std::string label;
    WindowEventKind kind = WindowEventKind::focused;
    // Set by a handler of a close request to keep the window (the backend then does not close it).
    bool close_prevented = false;

    void prevent_close() { close_prevented = true; }
};

// `reopen`: the user asked for the running application again (a dock click on macOS; launching
// it a second time on Linux). `has_visible_windows` says whether any window was visible then.
enum class RunEventKind { ready, reopen, exit_requested, exit };

struct RunEvent {
    RunEventKind kind = RunEventKind::ready;
    bool has_visible_windows = false;
    int exit_code = 0;
};

enum class MouseButton { left, right, middle };
enum class MouseButtonState { down, up };
enum class TrayEventKind { click, double_click, enter, move, leave };

struct TrayEvent {
    std::string tray_id;
    TrayEventKind kind = TrayEventKind::click;
    MouseButton button = MouseButton::left;
    MouseButtonState state = MouseButtonState::up;
};

struct MenuItemSpec {
    std::string id;
    std::string text;
    bool enabled = true;
    std::optional<std::string> accelerator;
};

struct TraySpec {
    std::string id;
    Image icon;
    std::string tooltip;
    std::vector<MenuItemSpec> menu;
    bool menu_on_left_click = true;
};

struct NotificationSpec {
    std::string title;
    std::string body;
};

// A command sent by a page. The labels and the page address are filled in by the backend from
// its own record of the web view that sent it; nothing here comes from the page but `command`
// and `args`.
struct CommandCall {
    std::string window_label;
    std::string webview_label;
    std::string page_url;
    std::string command;
    nlohmann::json args;
};

// Completes a page's call: a value resolves the page's promise, an error rejects it. Must be
// called exactly once, on the main thread.
using CommandReply = std::function<void(Result<nlohmann::json>)>;

struct SchemeRequest {
    std::string url;
    std::string path;  // may carry percent escapes
};

struct SchemeResponse {
    int status = 200;
    std::string content_type;
    std::string body;
};

enum class NavigationDecision { allow, open_externally, block };

}  // namespace qv::host::shell
