#pragma once
// The platform layer: what the application needs from a desktop (windows with web views, a tray
// icon, an event loop, the page-to-host command channel, custom-scheme serving, notifications,
// the default browser, badges). One interface, one implementation per platform: GTK with
// WebKitGTK (shell/gtk), and an in-process test double (shell/test). A macOS one would wrap
// NSWindow/WKWebView and NSStatusItem behind the same calls.
//
// Threading: every call, and every EventSink callback, happens on the main thread, except
// post(), which any thread may call. Window labels are unique; a call naming a window that does
// not exist fails and changes nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/types.h"

namespace qv::host::shell {

// Implemented by the application layer; the backend reports everything through it.
class EventSink {
public:
    virtual ~EventSink() = default;

    // The event loop runs; windows and trays may be created from here on.
    virtual void on_ready() = 0;
    // For close_requested the backend closes the window afterwards unless the sink prevented it.
    virtual void on_window_event(WindowEvent& event) = 0;
    virtual void on_run_event(RunEvent& event) = 0;
    virtual void on_tray_event(const TrayEvent& event) = 0;
    virtual void on_menu_event(const std::string& tray_id, const std::string& item_id) = 0;
    virtual void on_command(CommandCall call, CommandReply reply) = 0;
    virtual SchemeResponse on_scheme_request(const SchemeRequest& request) = 0;
    // `top_level` is false for navigations inside frames of a page; `new_window` for requests
    // to open another window (target="_blank", window.open).
    virtual NavigationDecision on_navigation(const std::string& label, const std::string& url, bool top_level,
                                             bool new_window) = 0;
    // Camera and microphone requests of the page shown at `page_url`.
    virtual bool on_media_request(const std::string& label, const std::string& page_url) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // --- set-up, before run() ---------------------------------------------------------------
    // `application_id` is the reverse-domain identifier, `display_name` the product name shown
    // by the desktop (notifications, task switcher); `scheme` is served through the sink.
    virtual void configure(EventSink& sink, const std::string& application_id, const std::string& display_name,
                           const std::string& scheme) = 0;
    // Script run at the start of every page of every window (top frame), after the bridge and
    // before the page's own code, in the order added.
    virtual void add_page_script(const std::string& source) = 0;

    // --- event loop -------------------------------------------------------------------------
    // Runs until exit(); calls sink.on_ready() once the loop is up. Returns the exit status.
    virtual int run() = 0;
    virtual void exit(int code) = 0;
    // Runs `task` on the main thread after the current event has been handled, in order.
    virtual void post(std::function<void()> task) = 0;

    // --- windows ----------------------------------------------------------------------------
    virtual Status create_window(const WindowSpec& spec) = 0;
    [[nodiscard]] virtual std::vector<std::string> window_labels() const = 0;
    [[nodiscard]] virtual bool has_window(const std::string& label) const = 0;
    [[nodiscard]] virtual bool is_visible(const std::string& label) const = 0;
    [[nodiscard]] virtual std::string page_url(const std::string& label) const = 0;
    virtual Status show(const std::string& label) = 0;
    virtual Status hide(const std::string& label) = 0;
    virtual Status unminimize(const std::string& label) = 0;
    virtual Status focus(const std::string& label) = 0;
    // Sends an event to the page of a window (its bridge delivers it to listeners).
    virtual Status emit(const std::string& label, const std::string& event, const nlohmann::json& payload) = 0;

    // --- tray -------------------------------------------------------------------------------
    virtual Status create_tray(const TraySpec& spec) = 0;
    [[nodiscard]] virtual bool has_tray(const std::string& id) const = 0;
    virtual Status set_tray_icon(const std::string& id, const Image& icon) = 0;
    virtual Status set_tray_tooltip(const std::string& id, const std::optional<std::string>& tooltip) = 0;

    // --- badges -----------------------------------------------------------------------------
    // The application badge (dock badge); none clears it.
    virtual Status set_badge_count(const std::string& label, std::optional<std::int64_t> count) = 0;
    // The taskbar overlay of a window; none clears it.
    virtual Status set_overlay_icon(const std::string& label, const std::optional<Image>& icon) = 0;

    // --- plug-in services -------------------------------------------------------------------
    virtual Status show_notification(const NotificationSpec& notification) = 0;
    // Opens an address with the desktop's default handler (the browser for web addresses).
    virtual Status open_external(const std::string& url) = 0;
};

}  // namespace qv::host::shell
