// quorvane-desktop: shows the Quorvane web client in a desktop window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Snapshot {
    std::string path;
    int status = 1;
};

void on_snapshot_ready(GObject* source, GAsyncResult* result, gpointer data) {
    auto* snapshot = static_cast<Snapshot*>(data);
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (surface == nullptr) {
        std::fprintf(stderr, "snapshot failed: %s\n", error != nullptr ? error->message : "unknown");
        g_clear_error(&error);
    } else {
        snapshot->status = cairo_surface_write_to_png(surface, snapshot->path.c_str()) == CAIRO_STATUS_SUCCESS ? 0 : 1;
        cairo_surface_destroy(surface);
    }
    gtk_main_quit();
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 on_snapshot_ready, data);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);

    const char* override_url = std::getenv("QV_HOST_WEB_URL");
    const std::string url = (override_url != nullptr && *override_url != '\0') ? override_url : QV_HOST_WEB_URL;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Quorvane");
    gtk_window_set_default_size(GTK_WINDOW(window), 1600, 900);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);

    Snapshot snapshot;
    if (const char* path = std::getenv("QV_HOST_SNAPSHOT"); path != nullptr && *path != '\0') {
        snapshot.path = path;
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &snapshot);
    }

    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
    gtk_widget_show_all(window);
    gtk_main();
    return snapshot.path.empty() ? 0 : snapshot.status;
}
