#pragma once
// The running application: it owns the generated context and the plug-ins, receives every
// platform event through shell::EventSink and hands it to the installed handlers, checks and
// routes page commands, serves the embedded build under the host's scheme, and applies the
// navigation rules. Built by Builder (app/builder.h). Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/navigation_policy.h"
#include "app/plugin.h"
#include "app/resources.h"
#include "context/generated_context.h"
#include "qv/result.h"
#include "shell/backend.h"

namespace qv::host {

class App;

using SetupHandler = std::function<Status(App&)>;
using WindowEventHandler = std::function<void(App&, shell::WindowEvent&)>;
using RunEventHandler = std::function<void(App&, shell::RunEvent&)>;
using MenuEventHandler = std::function<void(App&, const std::string& item_id)>;
using TrayEventHandler = std::function<void(App&, const shell::TrayEvent&)>;

// A window by label. Requests are queued on the event loop and take effect in the order sent,
// after the current handler returns; they fail at once only when the window no longer exists.
class WindowHandle {
public:
    WindowHandle(App& app, std::string label) : app_(&app), label_(std::move(label)) {}
    [[nodiscard]] const std::string& label() const { return label_; }
    Status show() const;
    Status hide() const;
    Status unminimize() const;
    Status set_focus() const;
    [[nodiscard]] bool is_visible() const;

private:
    Status request(Status (shell::Backend::*operation)(const std::string&)) const;
    App* app_;
    std::string label_;
};

class App final : public shell::EventSink {
public:
    App(GeneratedContext context, shell::Backend& backend, std::vector<std::unique_ptr<Plugin>> plugins,
        SetupHandler setup, WindowEventHandler window_events);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the event loop; returns the exit status, or the setup handler's error.
    Result<int> run(RunEventHandler run_events);

    [[nodiscard]] const GeneratedContext& context() const { return context_; }
    [[nodiscard]] shell::Backend& backend() { return backend_; }
    [[nodiscard]] const NavigationRules& navigation_rules() const { return navigation_rules_; }
    [[nodiscard]] std::optional<WindowHandle> get_window(std::string_view label);
    [[nodiscard]] std::vector<WindowHandle> windows();
    [[nodiscard]] const Image& default_window_icon() const { return context_.default_window_icon; }
    // Ends the event loop; run() then returns `code`.
    void exit(int code);

    // Registers a tray icon and its handlers (see app/tray_builder.h).
    Status add_tray(const shell::TraySpec& spec, MenuEventHandler on_menu, TrayEventHandler on_click);
    [[nodiscard]] bool has_tray(const std::string& id) const { return trays_.count(id) > 0; }

    // The resources of the page in a window (created on first use).
    ResourceTable& resources(const std::string& window_label) { return resources_[window_label]; }

    // Opens a window from a page's request: the label must be new and the address a configured
    // origin (relative addresses resolve against `base_url`).
    Status create_window(shell::WindowSpec spec, const std::string& base_url);

    // shell::EventSink
    void on_ready() override;
    void on_window_event(shell::WindowEvent& event) override;
    void on_run_event(shell::RunEvent& event) override;
    void on_tray_event(const shell::TrayEvent& event) override;
    void on_menu_event(const std::string& tray_id, const std::string& item_id) override;
    void on_command(shell::CommandCall call, shell::CommandReply reply) override;
    shell::SchemeResponse on_scheme_request(const shell::SchemeRequest& request) override;
    shell::NavigationDecision on_navigation(const std::string& label, const std::string& url, bool top_level,
                                            bool new_window) override;
    bool on_media_request(const std::string& label, const std::string& page_url) override;

private:
    struct TrayHandlers {
        MenuEventHandler on_menu;
        TrayEventHandler on_click;
    };

    Plugin* find_plugin(std::string_view name);

    GeneratedContext context_;
    shell::Backend& backend_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupHandler setup_;
    WindowEventHandler window_events_;
    RunEventHandler run_events_;
    NavigationRules navigation_rules_;
    std::map<std::string, TrayHandlers> trays_;
    std::map<std::string, ResourceTable> resources_;
    std::optional<Error> setup_error_;
};

}  // namespace qv::host
