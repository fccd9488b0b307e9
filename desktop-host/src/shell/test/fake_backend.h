#pragma once
// An in-process backend for tests: no display, no event loop of its own. It records every
// window, tray, badge, notification and browser request, and lets a test play the desktop's
// part: close requests, tray clicks, menu choices, asking for the running application again,
// page calls and scheme requests. Single-threaded; post() queues until drain().

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/backend.h"

namespace qv::host::shell {

class FakeBackend final : public Backend {
public:
    // What run() returns while the application has not asked to exit.
    static constexpr int kStillRunning = -1;

    struct Window {
        WindowSpec spec;
        std::string url;  // what the page shows now
        bool visible = false;
        bool minimized = false;
        bool focused = false;
        std::optional<std::int64_t> badge;
        std::optional<Image> overlay;
        std::vector<std::pair<std::string, nlohmann::json>> events;  // emitted to the page
    };

    struct Tray {
        TraySpec spec;
        Image icon;
        std::optional<std::string> tooltip;
        int icon_updates = 0;
    };

    // --- Backend ------------------------------------------------------------------------------
    void configure(EventSink& sink, const std::string& application_id, const std::string& display_name,
                   const std::string& scheme) override;
    void add_page_script(const std::string& source) override { page_scripts.push_back(source); }
    int run() override;
    void exit(int code) override;
    void post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    Status create_window(const WindowSpec& spec) override;
    [[nodiscard]] std::vector<std::string> window_labels() const override;
    [[nodiscard]] bool has_window(const std::string& label) const override { return windows.count(label) > 0; }
    [[nodiscard]] bool is_visible(const std::string& label) const override;
    [[nodiscard]] std::string page_url(const std::string& label) const override;
    Status show(const std::string& label) override;
    Status hide(const std::string& label) override;
    Status unminimize(const std::string& label) override;
    Status focus(const std::string& label) override;
    Status emit(const std::string& label, const std::string& event, const nlohmann::json& payload) override;
    Status create_tray(const TraySpec& spec) override;
    [[nodiscard]] bool has_tray(const std::string& id) const override { return trays.count(id) > 0; }
    Status set_tray_icon(const std::string& id, const Image& icon) override;
    Status set_tray_tooltip(const std::string& id, const std::optional<std::string>& tooltip) override;
    Status set_badge_count(const std::string& label, std::optional<std::int64_t> count) override;
    Status set_overlay_icon(const std::string& label, const std::optional<Image>& icon) override;
    Status show_notification(const NotificationSpec& notification) override;
    Status open_external(const std::string& url) override;

    // --- playing the desktop ------------------------------------------------------------------
    // Runs queued tasks (window requests) in order, including tasks they queue.
    void drain();
    // The window's close button: returns true when the close was prevented. Drains afterwards.
    bool request_close(const std::string& label);
    void minimize(const std::string& label);
    // The user leaves the window behind another application's (it stays visible).
    void blur(const std::string& label);
    void click_tray(const std::string& id, MouseButton button, MouseButtonState state,
                    TrayEventKind kind = TrayEventKind::click);
    void choose_menu_item(const std::string& tray_id, const std::string& item_id);
    // A dock click (macOS) or a second launch (Linux) while running.
    void reopen();
    // A page call from the window's current page; the reply arrives synchronously.
    Result<nlohmann::json> call(const std::string& label, const std::string& command,
                                const nlohmann::json& args = nlohmann::json::object());
    // As call(), but from a page at `page_url` in that window.
    Result<nlohmann::json> call_from(const std::string& label, const std::string& page_url,
                                     const std::string& command, const nlohmann::json& args);
    SchemeResponse fetch(const std::string& path);
    // A page navigation; the window's address changes only when the sink allows it.
    NavigationDecision navigate(const std::string& label, const std::string& url, bool top_level = true,
                                bool new_window = false);

    // --- recorded state -----------------------------------------------------------------------
    std::map<std::string, Window> windows;
    std::map<std::string, Tray> trays;
    std::vector<std::string> requests;  // "create main", "show main", "hide main", ...
    std::vector<NotificationSpec> notifications;
    std::vector<std::string> opened;
    std::vector<std::string> page_scripts;
    std::string application_id;
    std::string display_name;
    std::string scheme;
    std::optional<int> exit_code;
    std::vector<std::string> destroyed;

    // --- failures to inject -------------------------------------------------------------------
    std::set<std::string> failing;  // operation names: "show", "hide", "unminimize", "focus", "tray", "create"

private:
    Status record(const std::string& operation, const std::string& label);

    EventSink* sink_ = nullptr;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace qv::host::shell
