/*
 * Passes notifications, addresses and badge counts to the desktop through libnotify, GIO and
 * D-Bus. Failures of the first two come back as a Status with the library's message, while badge
 * failures are only logged, because publish_badge returns nothing. libnotify is started by the
 * first notification and shut down by the destructor; the other two calls need no set-up.
 */
#include "shell/gtk/desktop_services.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <cstdlib>

#include "qv/log.h"

namespace qv::host::shell::gtk {
namespace {

// Copies the text before freeing the error, and leaves the caller's pointer null so that it can be
// used for another call.
std::string take_message(GError*& error) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

}  // namespace

DesktopServices::DesktopServices(std::string application_name, std::string application_id)
    : application_name_(std::move(application_name)), application_id_(std::move(application_id)) {}

DesktopServices::~DesktopServices() {
    if (notify_ready_) notify_uninit();
}

Status DesktopServices::notify(const NotificationSpec& notification) {
    if (!notify_ready_) {
        // A failed start leaves notify_ready_ false, so the next notification tries again.
        if (notify_init(application_name_.c_str()) == FALSE) return Error{"the notification service is unavailable"};
        notify_ready_ = true;
    }
    NotifyNotification* shown = notify_notification_new(notification.title.c_str(),
                                                         notification.body.empty() ? nullptr : notification.body.c_str(),
                                                         nullptr);
    GError* error = nullptr;
    const gboolean ok = notify_notification_show(shown, &error);
    // Drops this function's reference whether or not showing worked; the error is a separate
    // object and stays readable.
    g_object_unref(shown);
    if (ok == FALSE) return Error{"notification not shown: " + take_message(error)};
    return ok_status();
}

Status DesktopServices::open(const std::string& url) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error) == FALSE) {
        return Error{"cannot open " + url + ": " + take_message(error)};
    }
    return ok_status();
}

void DesktopServices::publish_badge(std::optional<std::int64_t> count) {
    // Never start a bus just for a badge: only an existing session bus is used.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        log::warn("badge.no_session_bus", {{"error", take_message(error)}});
        return;
    }
    // The hash of this address makes up the last part of the object path, so the same application
    // id gives the same path in each run.
    const std::string app_uri = "application://" + application_id_ + ".desktop";
    const std::string path = "/com/canonical/unity/launcherentry/" + std::to_string(g_str_hash(app_uri.c_str()));
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    // With no count, 0 is sent together with count-visible false; a count of 0 is sent as visible.
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count.has_value()));
    // The call takes over the floating variant, and building it also consumes properties, so
    // neither needs freeing here.
    if (g_dbus_connection_emit_signal(bus, nullptr, path.c_str(), "com.canonical.Unity.LauncherEntry", "Update",
                                      g_variant_new("(sa{sv})", app_uri.c_str(), &properties), &error) == FALSE) {
        log::warn("badge.signal_failed", {{"error", take_message(error)}});
    }
    // The session connection is shared within the process; this gives back only the reference
    // taken above.
    g_object_unref(bus);
}

}  // namespace qv::host::shell::gtk
