#pragma once
// One GTK window holding one WebKit web view, with the host's command channel, page scripts,
// navigation and media rules attached. Owned by GtkBackend; the GTK objects are referenced for
// the lifetime of this object, and every signal connection is removed when it is destroyed.
// Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "shell/backend.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace qv::host::shell::gtk {

struct ReplyHandle;

// What a window needs from the backend that owns it.
class WindowHost {
public:
    virtual EventSink& sink() = 0;
    virtual void window_destroyed(const std::string& label) = 0;
    virtual void page_loaded(const std::string& label) = 0;

protected:
    ~WindowHost() = default;
};

class WebWindow {
public:
    WebWindow(WindowHost& host, const WindowSpec& spec, const std::vector<std::string>& page_scripts);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    [[nodiscard]] const std::string& label() const { return label_; }
    [[nodiscard]] GtkWindow* window() const { return window_; }
    [[nodiscard]] WebKitWebView* view() const { return view_; }
    [[nodiscard]] bool destroyed() const { return destroyed_; }
    [[nodiscard]] bool visible() const;
    [[nodiscard]] bool minimized() const { return minimized_; }
    // What the web view shows, as WebKit reports it (never as the page says).
    [[nodiscard]] std::string uri() const;
    [[nodiscard]] std::string page_title() const;

    void show();
    void hide();
    void unminimize();
    void focus();
    // As the window manager's close button: the close request goes through the handlers.
    void request_close();
    void destroy();
    void evaluate(const std::string& script);

private:
    void handle_call(const std::string& text, ReplyHandle reply);

    WindowHost& host_;
    std::string label_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    bool destroyed_ = false;
    bool minimized_ = false;

    friend struct WebWindowSignals;
};

}  // namespace qv::host::shell::gtk
