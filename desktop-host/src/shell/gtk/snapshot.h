#pragma once
// For the smoke test: once the main window's first page has loaded, write a PNG picture of its
// web view to `path` and end the program (status 0 when the picture was written, else 1).

#include <string>

#include "shell/gtk/gtk_backend.h"

namespace qv::host::shell::gtk {

void snapshot_when_loaded(GtkBackend& backend, const std::string& label, const std::string& path);

}  // namespace qv::host::shell::gtk
