/*
 * Builds an indicator with a GTK menu and feeds it icons as numbered PNG files in a temporary
 * folder. create writes the first icon before it makes the indicator, because the indicator is
 * constructed from a path. Later icons go through write_icon and are then announced to the
 * indicator. Menu choices travel from the item's "activate" signal through an ItemBinding to the
 * handler given to create, and activate_item enters the same path from code.
 */
#include "shell/gtk/tray_indicator.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "shell/gtk/pixbuf.h"

namespace qv::host::shell::gtk {
namespace {

// Signal data for one menu item. The signal connection owns it and deletes it when the handler
// goes away.
struct ItemBinding {
    TrayIndicator* tray;
    std::string id;
};

}  // namespace

Result<std::unique_ptr<TrayIndicator>> TrayIndicator::create(const TraySpec& spec, MenuHandler on_menu) {
    std::unique_ptr<TrayIndicator> tray(new TrayIndicator());
    tray->id_ = spec.id;
    tray->on_menu_ = std::move(on_menu);

    GError* error = nullptr;
    gchar* folder = g_dir_make_tmp("quorvane-tray-XXXXXX", &error);
    if (folder == nullptr) {
        std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        return Error{"cannot create the tray icon folder: " + message};
    }
    tray->folder_ = folder;
    g_free(folder);
    // An early return destroys the half-built tray; its destructor skips null pointers and empty
    // paths, so the folder is still removed.
    if (auto written = tray->write_icon(spec.icon); !written) return Error{written.error()};

    tray->menu_ = gtk_menu_new();
    // A new menu has a floating reference. Sinking it gives the tray a reference of its own,
    // released in the destructor.
    g_object_ref_sink(tray->menu_);
    for (const MenuItemSpec& item : spec.menu) {
        GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
        gtk_widget_set_sensitive(widget, item.enabled ? TRUE : FALSE);
        // The tray lives on the heap, so this pointer stays valid when the unique_ptr is moved out
        // to the caller.
        auto* binding = new ItemBinding{tray.get(), item.id};
        g_signal_connect_data(
            widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                auto* b = static_cast<ItemBinding*>(data);
                if (b->tray->on_menu_) b->tray->on_menu_(b->id);
            }),
            binding, [](gpointer data, GClosure*) { delete static_cast<ItemBinding*>(data); },
            static_cast<GConnectFlags>(0));
        gtk_menu_shell_append(GTK_MENU_SHELL(tray->menu_), widget);
        // A borrowed pointer: the menu owns the item, so items_ must not be used once the menu is
        // destroyed.
        tray->items_.emplace_back(item.id, widget);
    }
    gtk_widget_show_all(tray->menu_);

    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    tray->indicator_ =
        app_indicator_new(spec.id.c_str(), tray->icon_path_.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    app_indicator_set_status(tray->indicator_, APP_INDICATOR_STATUS_ACTIVE);
    app_indicator_set_menu(tray->indicator_, GTK_MENU(tray->menu_));
    G_GNUC_END_IGNORE_DEPRECATIONS
    tray->set_tooltip(spec.tooltip.empty() ? std::nullopt : std::optional<std::string>(spec.tooltip));
    return tray;
}

// Files go before the folder, since g_rmdir only removes an empty one. Destroying the menu also
// drops its items and their bindings.
TrayIndicator::~TrayIndicator() {
    if (indicator_ != nullptr) g_object_unref(indicator_);
    if (menu_ != nullptr) {
        gtk_widget_destroy(menu_);
        g_object_unref(menu_);
    }
    for (const auto& path : old_icons_) g_remove(path.c_str());
    if (!icon_path_.empty()) g_remove(icon_path_.c_str());
    if (!folder_.empty()) g_rmdir(folder_.c_str());
}

// The path and version change only after the PNG is written, so a failure leaves the current icon
// in place. On the third call icon-3 is written, old_icons_ becomes icon-1 and icon-2, and icon-1
// is deleted.
Status TrayIndicator::write_icon(const Image& icon) {
    // A new name for every picture: hosts cache icons by name.
    std::string path = folder_ + "/icon-" + std::to_string(icon_version_ + 1) + ".png";
    if (auto written = write_png(icon, path); !written) return written;
    if (!icon_path_.empty()) old_icons_.push_back(icon_path_);
    // The host may still be reading the previous file; only older ones are removed.
    while (old_icons_.size() > 1) {
        g_remove(old_icons_.front().c_str());
        old_icons_.erase(old_icons_.begin());
    }
    icon_path_ = std::move(path);
    ++icon_version_;
    return ok_status();
}

// The tooltip doubles as the icon's accessible description, empty when there is none.
Status TrayIndicator::set_icon(const Image& icon) {
    if (auto written = write_icon(icon); !written) return written;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    app_indicator_set_icon_full(indicator_, icon_path_.c_str(), tooltip_.value_or("").c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    return ok_status();
}

// tooltip_ keeps the difference between no tooltip and an empty one, although the indicator gets
// an empty title for both.
void TrayIndicator::set_tooltip(const std::optional<std::string>& tooltip) {
    tooltip_ = tooltip;
    // StatusNotifierItem has no tooltip of its own here; hosts show the title instead.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    app_indicator_set_title(indicator_, tooltip_.value_or("").c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// The first item with the id wins. Activating it emits "activate", so on_menu_ runs before this
// returns.
Status TrayIndicator::activate_item(const std::string& item_id) {
    for (const auto& [id, widget] : items_) {
        if (id == item_id) {
            gtk_menu_item_activate(GTK_MENU_ITEM(widget));
            return ok_status();
        }
    }
    return Error{"no menu item \"" + item_id + "\""};
}

}  // namespace qv::host::shell::gtk
