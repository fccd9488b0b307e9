/*
 * Assembles the start-up context from build settings, asset table and icon, failing if the
 * configuration or the icon is invalid.
 */
#include "context/generated_context.h"

namespace qv::host {

Result<GeneratedContext> build_generated_context(const BuildSettings& settings, const assets::Table& assets,
                                                 Image default_icon) {
    auto config = make_config(settings);
    if (!config) return Error{config.error()};
    if (!is_well_formed(default_icon)) return Error{"the default window icon is malformed"};
    GeneratedContext context;
    // Reads from config, so it has to run before config is moved from below.
    context.permissions = build_permission_table(PermissionSettings{.workspace_domain = config->workspace_domain,
                                                                    .dev_url = config->dev_url});
    context.config = std::move(*config);
    context.default_window_icon = std::move(default_icon);
    // Only the address is kept; the table must outlive the context.
    context.assets = &assets;
    return context;
}

}  // namespace qv::host
