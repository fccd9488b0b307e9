#pragma once
// The framework's own command namespaces, added by the Builder after the registered plug-ins:
// path, event, window, webview, app, resources, image, menu and tray.

#include <memory>
#include <vector>

#include "app/plugin.h"

namespace qv::host::commands {

std::vector<std::unique_ptr<Plugin>> make_core_plugins();

std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_webview_plugin();
std::unique_ptr<Plugin> make_app_plugin();
std::unique_ptr<Plugin> make_image_plugin();
std::unique_ptr<Plugin> make_tray_plugin();
std::unique_ptr<Plugin> make_resources_plugin();
// A namespace whose every command answers "not supported on this platform".
std::unique_ptr<Plugin> make_unsupported_plugin(std::string name);

}  // namespace qv::host::commands
