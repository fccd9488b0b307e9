#pragma once
// The desktop's services on Linux: notifications through libnotify, addresses through the
// default handler (GIO), and the application badge through the Unity launcher API on the
// session bus (shown by docks and panels that implement it; harmless elsewhere). Main thread.

#include <cstdint>
#include <optional>
#include <string>

#include "qv/result.h"
#include "shell/types.h"

namespace qv::host::shell::gtk {

class DesktopServices {
public:
    // `application_id` names the launcher entry ("application://<id>.desktop").
    DesktopServices(std::string application_name, std::string application_id);
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    Status notify(const NotificationSpec& notification);
    Status open(const std::string& url);
    // Publishes the count (none hides the badge). Without a session bus nothing is sent.
    void publish_badge(std::optional<std::int64_t> count);

private:
    std::string application_name_;
    std::string application_id_;
    bool notify_ready_ = false;
};

}  // namespace qv::host::shell::gtk
