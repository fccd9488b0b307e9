/*
 * Assembles the list of built-in command namespaces. Those with working commands come from their
 * own factories, while path, event and menu share one class that differs only in its name and
 * answers each command with the unsupported-command error.
 */
#include "commands/core_plugins.h"

namespace qv::host::commands {
namespace {

class UnsupportedPlugin final : public Plugin {
public:
    explicit UnsupportedPlugin(std::string name) : name_(std::move(name)) {}
    [[nodiscard]] std::string_view name() const override { return name_; }
    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& /*args*/,
                                  CallContext& /*call*/) override {
        return unsupported_command(name_, command);
    }

private:
    // Owned, because name() hands out a view into it; that view is valid only as long as the
    // plug-in exists.
    std::string name_;
};

}  // namespace

std::unique_ptr<Plugin> make_unsupported_plugin(std::string name) {
    return std::make_unique<UnsupportedPlugin>(std::move(name));
}

std::vector<std::unique_ptr<Plugin>> make_core_plugins() {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(make_unsupported_plugin("path"));
    plugins.push_back(make_unsupported_plugin("event"));
    plugins.push_back(make_window_plugin());
    plugins.push_back(make_webview_plugin());
    plugins.push_back(make_app_plugin());
    plugins.push_back(make_resources_plugin());
    plugins.push_back(make_image_plugin());
    plugins.push_back(make_unsupported_plugin("menu"));
    plugins.push_back(make_tray_plugin());
    return plugins;
}

}  // namespace qv::host::commands
