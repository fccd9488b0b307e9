/*
 * Waits for a labelled window's page to load, asks WebKit for a picture of the visible region and
 * ends the backend's run with the result. The request is asynchronous: the load observer starts it
 * and on_snapshot finishes it, with a Pending carrying the backend and the path between them.
 */
#include "shell/gtk/snapshot.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "qv/log.h"

namespace qv::host::shell::gtk {
namespace {

struct Pending {
    GtkBackend* backend;
    std::string path;
};

void on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership back from the raw pointer, so Pending is freed on success and failure alike.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    int status = 1;
    if (surface == nullptr) {
        log::error("snapshot.failed", {{"error", error != nullptr ? error->message : "unknown"}});
        g_clear_error(&error);
    } else {
        status = cairo_surface_write_to_png(surface, pending->path.c_str()) == CAIRO_STATUS_SUCCESS ? 0 : 1;
        cairo_surface_destroy(surface);
    }
    pending->backend->exit(status);
}

}  // namespace

void snapshot_when_loaded(GtkBackend& backend, const std::string& label, const std::string& path) {
    // Shared so that copies of the observer see one flag. It stays false while the view is
    // missing, so a later load can still try.
    auto taken = std::make_shared<bool>(false);
    backend.add_load_observer([&backend, label, path, taken](const std::string& loaded) {
        if (loaded != label || *taken) return;
        WebKitWebView* view = backend.web_view(label);
        if (view == nullptr) return;
        *taken = true;
        webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                     on_snapshot, new Pending{&backend, path});
    });
}

}  // namespace qv::host::shell::gtk
