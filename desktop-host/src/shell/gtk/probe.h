#pragma once
// Test-only remote control, compiled into quorvane-desktop-probe and never into the product.
// Reads commands, one a line, from the FIFO "<dir>/control" and after each writes the backend's
// state (GtkBackend::describe, preceded by "seq <n>") atomically to "<dir>/state". Commands:
//   state                        only write the state
//   close <label>                the window manager's close button
//   menu <tray> <item>           a click on a tray menu item
//   tray <tray> <button> <up|down>  a click on the tray icon (left, right, middle)
//   eval <label> <script>        run a script in the window's page

#include <string>

#include "qv/result.h"
#include "shell/gtk/gtk_backend.h"

namespace qv::host::shell::gtk {

Status start_probe(GtkBackend& backend, const std::string& folder);

}  // namespace qv::host::shell::gtk
