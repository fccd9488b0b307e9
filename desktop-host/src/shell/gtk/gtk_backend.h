#pragma once
// The Linux backend: GTK 3 windows with WebKitGTK 4.1 web views, a GtkApplication event loop
// (a second launch of the program asks the running one to reopen), an AppIndicator tray icon,
// libnotify notifications, the default handler for external addresses and the Unity launcher
// badge. The taskbar overlay icon has no Linux equivalent and is kept as state only.
//
// Threading: all methods on the main thread, except post(). The object must outlive run().

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "shell/backend.h"
#include "shell/gtk/web_window.h"

typedef struct _GtkApplication GtkApplication;

namespace qv::host::shell::gtk {

class TrayIndicator;
class DesktopServices;

class GtkBackend final : public Backend, private WindowHost {
public:
    using LoadObserver = std::function<void(const std::string& label)>;

    GtkBackend();
    ~GtkBackend() override;
    GtkBackend(const GtkBackend&) = delete;
    GtkBackend& operator=(const GtkBackend&) = delete;

    void configure(EventSink& sink, const std::string& application_id, const std::string& display_name,
                   const std::string& scheme) override;
    void add_page_script(const std::string& source) override { page_scripts_.push_back(source); }
    int run() override;
    void exit(int code) override;
    void post(std::function<void()> task) override;
    Status create_window(const WindowSpec& spec) override;
    [[nodiscard]] std::vector<std::string> window_labels() const override;
    [[nodiscard]] bool has_window(const std::string& label) const override { return find(label) != nullptr; }
    [[nodiscard]] bool is_visible(const std::string& label) const override;
    [[nodiscard]] std::string page_url(const std::string& label) const override;
    Status show(const std::string& label) override;
    Status hide(const std::string& label) override;
    Status unminimize(const std::string& label) override;
    Status focus(const std::string& label) override;
    Status emit(const std::string& label, const std::string& event, const nlohmann::json& payload) override;
    Status create_tray(const TraySpec& spec) override;
    [[nodiscard]] bool has_tray(const std::string& id) const override { return trays_.count(id) > 0; }
    Status set_tray_icon(const std::string& id, const Image& icon) override;
    Status set_tray_tooltip(const std::string& id, const std::optional<std::string>& tooltip) override;
    Status set_badge_count(const std::string& label, std::optional<std::int64_t> count) override;
    Status set_overlay_icon(const std::string& label, const std::optional<Image>& icon) override;
    Status show_notification(const NotificationSpec& notification) override;
    Status open_external(const std::string& url) override;

    // --- for start-up measurements, snapshots and the test probe --------------------------------
    void add_load_observer(LoadObserver observer) { load_observers_.push_back(std::move(observer)); }
    [[nodiscard]] WebKitWebView* web_view(const std::string& label) const;
    // The window manager's close button.
    Status request_close(const std::string& label);
    // A click on a tray menu item.
    Status activate_menu_item(const std::string& tray_id, const std::string& item_id);
    // A click on the tray icon (the indicator itself reports none; see tray_indicator.h).
    void fire_tray_event(const TrayEvent& event);
    Status evaluate(const std::string& label, const std::string& script);
    // The observable state, one fact a line: windows, badges, overlays, trays, notifications,
    // opened addresses.
    void describe(std::ostream& out) const;

private:
    EventSink& sink() override { return *sink_; }
    void window_destroyed(const std::string& label) override;
    void page_loaded(const std::string& label) override;

    WebWindow* find(const std::string& label) const;
    void start_services();
    void on_activate();
    void run_tasks();
    void teardown();

    GtkApplication* application_ = nullptr;
    EventSink* sink_ = nullptr;
    std::string application_id_;
    std::string scheme_;
    std::vector<std::string> page_scripts_;
    std::map<std::string, std::unique_ptr<WebWindow>> windows_;
    std::map<std::string, std::unique_ptr<TrayIndicator>> trays_;
    std::unique_ptr<DesktopServices> services_;
    std::vector<LoadObserver> load_observers_;

    std::mutex tasks_mutex_;
    std::deque<std::function<void()>> tasks_;
    unsigned tasks_source_ = 0;

    bool ready_ = false;
    bool quitting_ = false;
    bool tearing_down_ = false;
    int exit_code_ = 0;

    std::map<std::string, std::optional<std::int64_t>> badges_;
    std::map<std::string, std::optional<Image>> overlays_;
    std::vector<std::string> notifications_;
    std::vector<std::string> opened_;

    friend struct GtkBackendSignals;
};

}  // namespace qv::host::shell::gtk
