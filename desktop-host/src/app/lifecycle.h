#pragma once
// Quorvane's own handlers: the main window survives being closed (it is hidden), the tray icon
// and its menu bring it back or quit, and asking for the running application again reveals the
// main window when nothing is visible. Main thread only, called by the App.

#include <string>
#include <string_view>

#include "app/app.h"

namespace qv::host::lifecycle {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kTrayId = "main-tray";

// Unminimize, show and focus the main window (each request sent even if one before failed).
void reveal_main_window(App& app);

// Creates the tray icon "main-tray" with the menu "Show Quorvane" / "Quit".
Status setup(App& app);

void on_window_event(App& app, shell::WindowEvent& event);
void on_run_event(App& app, shell::RunEvent& event);
void on_tray_menu(App& app, const std::string& item_id);
void on_tray_click(App& app, const shell::TrayEvent& event);

}  // namespace qv::host::lifecycle
