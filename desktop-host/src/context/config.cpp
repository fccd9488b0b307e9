/*
 * Turns build settings into the configuration the host runs with. make_config runs its checks
 * first and returns the error of the first that fails, so the fields are filled only from settings
 * that passed. The updater settings are derived from the web address and the public key, and
 * to_json renders them for the plug-in.
 */
#include "context/config.h"

#include <algorithm>
#include <cctype>

#include "context/url.h"

namespace qv::host {
namespace {

// The text in what opens the error message, so the reader learns which setting is wrong. An
// address that parses but has a scheme other than http or https is refused as well.
Status check_web_address(const std::string& what, const std::string& text) {
    auto url = parse_url(text);
    if (!url) return Error{what + ": " + url.error()};
    if (url->scheme != "http" && url->scheme != "https") return Error{what + " is not a web address: " + text};
    return ok_status();
}

// Accepts "quorvane.app" but not ".quorvane.app", "a..b" or "Quorvane.app". The empty test comes
// first because front() and back() need a character.
bool valid_domain(const std::string& domain) {
    if (domain.empty() || domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string::npos) {
        return false;
    }
    return std::all_of(domain.begin(), domain.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) != 0 || std::isdigit(static_cast<unsigned char>(c)) != 0 ||
               c == '-' || c == '.';
    });
}

// Tests length and alphabet only and decodes nothing: "QUI=" passes, "QUI" fails because 3 is not
// a multiple of 4. Empty text passes, so make_config tests for that case itself.
bool valid_base64(const std::string& text) {
    return text.size() % 4 == 0 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '/' || c == '=';
           });
}

}  // namespace

nlohmann::json UpdaterSettings::to_json() const {
    return nlohmann::json{{"active", active},
                          {"dialog", dialog},
                          {"endpoints", endpoints},
                          {"pubkey", pubkey},
                          {"windows", {{"installMode", windows_install_mode}}}};
}

Result<Config> make_config(const BuildSettings& settings) {
    auto version = parse_semver(settings.version);
    if (!version) return Error{version.error()};
    if (auto ok = check_web_address("web address", settings.web_url); !ok) return Error{ok.error()};
    if (settings.web_url.back() != '/') return Error{"web address must end with \"/\": " + settings.web_url};
    if (auto ok = check_web_address("development address", settings.dev_url); !ok) return Error{ok.error()};
    if (!valid_domain(settings.workspace_domain)) {
        return Error{"invalid workspace domain \"" + settings.workspace_domain + "\" (lower-case host name expected)"};
    }
    if (!settings.updater_pubkey.empty() && !valid_base64(settings.updater_pubkey)) {
        return Error{"the updater public key is not Base64 text"};
    }

    Config config;
    config.product_name = settings.product_name;
    config.version = std::move(*version);
    config.identifier = settings.identifier;
    // The label "main" is also the one the permission table's grants name, so the two must change
    // together. Fields not set here keep the WindowConfig defaults.
    config.windows.push_back(WindowConfig{.label = "main",
                                          .url = settings.web_url,
                                          .title = settings.product_name,
                                          .width = 1600,
                                          .height = 900});
    // Without a public key no update could be verified, so the updater stays off.
    config.updater.active = !settings.updater_pubkey.empty();
    config.updater.endpoints = {settings.web_url + "update-metadata.json"};
    config.updater.pubkey = settings.updater_pubkey;
    config.web_url = settings.web_url;
    config.dev_url = settings.dev_url;
    config.workspace_domain = settings.workspace_domain;
    config.frontend_dist = settings.frontend_dist;
    config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.ico"};
    return config;
}

}  // namespace qv::host
