#pragma once
// Assembles the application: plug-ins in registration order, the setup and window-event
// handlers, then (in build) the framework's own command namespaces, the generated context and
// the platform backend. Used once at start on the main thread.

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/plugin.h"

namespace qv::host {

class Builder {
public:
    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& setup(SetupHandler handler);
    Builder& on_window_event(WindowEventHandler handler);

    // Names of the plug-ins registered so far, in order.
    [[nodiscard]] std::vector<std::string> plugin_names() const;

    // Adds the built-in namespaces (path, event, window, webview, app, resources, image, menu,
    // tray), initializes every plug-in from the context and connects the backend. The backend
    // must outlive the App.
    Result<std::unique_ptr<App>> build(GeneratedContext context, shell::Backend& backend);

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupHandler setup_;
    WindowEventHandler window_events_;
};

}  // namespace qv::host
