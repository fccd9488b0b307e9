/*
 * Refuses a specification without an identifier or a well-formed image, then passes it with both
 * handlers to the application.
 */
#include "app/tray_builder.h"

namespace qv::host {

Status TrayIconBuilder::build(App& app) const {
    if (spec_.id.empty()) return Error{"a tray icon needs an identifier"};
    if (!is_well_formed(spec_.icon)) return Error{"tray icon \"" + spec_.id + "\" has no valid image"};
    return app.add_tray(spec_, on_menu_, on_click_);
}

}  // namespace qv::host
