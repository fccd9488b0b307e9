#pragma once
// The compiled-in application configuration: identity, the windows opened at start, plug-in
// settings and build settings. Built once at start (see generated_context.h) and read-only after.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "context/build_settings.h"
#include "context/semver.h"
#include "qv/result.h"

namespace qv::host {

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    int width = 800;
    int height = 600;
    bool fullscreen = false;
    bool visible = true;
    bool focus = true;
    bool resizable = true;
};

struct UpdaterSettings {
    bool active = false;
    bool dialog = true;
    std::vector<std::string> endpoints;
    std::string pubkey;
    std::string windows_install_mode = "passive";

    // The plug-in's settings object: "active", "dialog", "endpoints", "pubkey", "windows".
    [[nodiscard]] nlohmann::json to_json() const;
};

struct Config {
    std::string product_name;
    SemVer version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    UpdaterSettings updater;
    std::string web_url;
    std::string dev_url;
    std::string workspace_domain;
    std::string frontend_dist;
    std::vector<std::string> bundle_icons;
};

// Fails on a version that is not a semantic version, an address that is not absolute, a web
// address not ending in "/", a malformed workspace domain or updater key.
Result<Config> make_config(const BuildSettings& settings);

}  // namespace qv::host
