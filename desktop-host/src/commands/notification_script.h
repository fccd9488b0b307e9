#pragma once
// The script the notification plug-in runs at the start of every page: it puts the host's
// desktop notifications in place of the page's HTML5 Notification interface.

#include <string>

namespace qv::host::commands {

// `ask_permission_at_start` is the build variable that lets the script ask the host at page start
// whether notifications are permitted (true everywhere but on Windows hosts).
std::string notification_script(bool ask_permission_at_start = true);

}  // namespace qv::host::commands
