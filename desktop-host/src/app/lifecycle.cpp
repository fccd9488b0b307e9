/*
 * Keeps the application reachable through its tray icon. setup installs the icon and its
 * callbacks; closing the main window hides it, and the tray menu, a tray click or a reopen event
 * leads back to reveal_main_window.
 */
#include "app/lifecycle.h"

#include "app/menu.h"
#include "app/tray_builder.h"

namespace qv::host::lifecycle {

void reveal_main_window(App& app) {
    auto window = app.get_window(kMainWindow);
    if (!window) return;
    (void)window->unminimize();
    (void)window->show();
    (void)window->set_focus();
}

Status setup(App& app) {
    // The ids "show" and "quit" are what on_tray_menu compares against, so change them in both
    // places.
    auto show = MenuItem::create("show", "Show Quorvane", true, std::nullopt);
    if (!show) return Error{show.error()};
    auto quit = MenuItem::create("quit", "Quit", true, std::nullopt);
    if (!quit) return Error{quit.error()};
    auto menu = Menu::with_items({*show, *quit});
    if (!menu) return Error{menu.error()};
    return TrayIconBuilder(std::string(kTrayId))
        .icon(app.default_window_icon())
        .tooltip("Quorvane")
        .menu(*menu)
        .show_menu_on_left_click(false)
        .on_menu_event(on_tray_menu)
        .on_tray_icon_event(on_tray_click)
        .build(app);
}

void on_window_event(App& app, shell::WindowEvent& event) {
    if (event.kind != shell::WindowEventKind::close_requested || event.label != kMainWindow) return;
    // Without this the close would go ahead and destroy the window, and reveal_main_window would
    // find nothing to show.
    event.prevent_close();
    if (auto window = app.get_window(kMainWindow)) (void)window->hide();
}

void on_run_event(App& app, shell::RunEvent& event) {
    if (event.kind == shell::RunEventKind::reopen && !event.has_visible_windows) reveal_main_window(app);
}

void on_tray_menu(App& app, const std::string& item_id) {
    if (item_id == "show") {
        reveal_main_window(app);
    } else if (item_id == "quit") {
        app.exit(0);
    }
}

void on_tray_click(App& app, const shell::TrayEvent& event) {
    // Press and release are told apart by the state; acting on the release alone reveals the
    // window once per click.
    if (event.kind == shell::TrayEventKind::click && event.button == shell::MouseButton::left &&
        event.state == shell::MouseButtonState::up) {
        reveal_main_window(app);
    }
}

}  // namespace qv::host::lifecycle
