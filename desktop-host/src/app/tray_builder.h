#pragma once
// Builds a tray icon: identifier, icon, tooltip, menu, whether a left click opens the menu, and
// the handlers of menu choices and icon clicks. Main thread only.

#include <optional>
#include <string>

#include "app/app.h"
#include "app/menu.h"

namespace qv::host {

class TrayIconBuilder {
public:
    explicit TrayIconBuilder(std::string id) { spec_.id = std::move(id); }

    TrayIconBuilder& icon(Image image) {
        spec_.icon = std::move(image);
        return *this;
    }
    TrayIconBuilder& tooltip(std::string text) {
        spec_.tooltip = std::move(text);
        return *this;
    }
    TrayIconBuilder& menu(const Menu& menu) {
        spec_.menu = menu.items();
        return *this;
    }
    TrayIconBuilder& show_menu_on_left_click(bool on) {
        spec_.menu_on_left_click = on;
        return *this;
    }
    TrayIconBuilder& on_menu_event(MenuEventHandler handler) {
        on_menu_ = std::move(handler);
        return *this;
    }
    TrayIconBuilder& on_tray_icon_event(TrayEventHandler handler) {
        on_click_ = std::move(handler);
        return *this;
    }

    // Creates the icon and registers it with the application.
    Status build(App& app) const;

private:
    shell::TraySpec spec_;
    MenuEventHandler on_menu_;
    TrayEventHandler on_click_;
};

}  // namespace qv::host
