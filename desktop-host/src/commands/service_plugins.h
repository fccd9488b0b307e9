#pragma once
// The four plug-in services the host registers, in this order: updater, shell, opener,
// notification.

#include <memory>

#include "app/plugin.h"

namespace qv::host::commands {

std::unique_ptr<Plugin> make_updater_plugin();
std::unique_ptr<Plugin> make_shell_plugin();
std::unique_ptr<Plugin> make_opener_plugin();
std::unique_ptr<Plugin> make_notification_plugin();

}  // namespace qv::host::commands
