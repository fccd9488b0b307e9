#pragma once
// Values fixed when the host is built (CMake cache variables), and the two development
// overrides read from the environment at start. Nothing here is secret: the updater key is a
// public key.

#include <functional>
#include <string>

namespace qv::host {

struct BuildSettings {
    std::string product_name;
    std::string version;
    std::string identifier;        // reverse-domain application identifier
    std::string web_url;           // what the main window loads; ends with "/"
    std::string dev_url;           // the development server's address (permitted origin)
    std::string workspace_domain;  // team sub-domains of it are permitted origins
    std::string updater_pubkey;    // Base64 of a minisign public-key file; may be empty
    std::string frontend_dist;     // the folder embedded as the asset table (for information)
};

BuildSettings compiled_build_settings();

// QV_HOST_WEB_URL replaces the main window's address and QV_HOST_DEV_URL the development
// address; both are for development and tests. `lookup` returns null for an unset variable.
using EnvironmentLookup = std::function<const char*(const char*)>;
BuildSettings with_development_overrides(BuildSettings settings, const EnvironmentLookup& lookup);

}  // namespace qv::host
