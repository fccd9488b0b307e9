/*
 * Copies the compiled-in values into strings the caller owns, then lets two environment variables
 * replace addresses in that copy. Replacements are not checked here; make_config does that, so the
 * overrides have to be applied before it runs.
 */
#include "context/build_settings.h"

#include "build_settings_values.h"

namespace qv::host {

BuildSettings compiled_build_settings() {
    using namespace build_values;
    return BuildSettings{
        .product_name = std::string(product_name),
        .version = std::string(version),
        .identifier = std::string(identifier),
        .web_url = std::string(web_url),
        .dev_url = std::string(dev_url),
        .workspace_domain = std::string(workspace_domain),
        .updater_pubkey = std::string(updater_pubkey),
        .frontend_dist = std::string(frontend_dist),
    };
}

BuildSettings with_development_overrides(BuildSettings settings, const EnvironmentLookup& lookup) {
    // A variable set to empty text counts as unset.
    if (const char* web = lookup("QV_HOST_WEB_URL"); web != nullptr && *web != '\0') settings.web_url = web;
    if (const char* dev = lookup("QV_HOST_DEV_URL"); dev != nullptr && *dev != '\0') settings.dev_url = dev;
    return settings;
}

}  // namespace qv::host
