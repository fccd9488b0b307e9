// plugin:app|… — the application's identity and its default window icon.

#include "app/app.h"
#include "commands/core_plugins.h"

namespace qv::host::commands {
namespace {

class AppPlugin final : public Plugin {
public:
    [[nodiscard]] std::string_view name() const override { return "app"; }

    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& /*args*/,
                                  CallContext& call) override {
        const Config& config = call.app.context().config;
        // The icon goes into the calling window's own table and the page receives only its number.
        // The image commands take that number as "rid", and plugin:resources|close takes it to
        // drop the entry.
        if (command == "default_window_icon") {
            return nlohmann::json(call.app.resources(call.window_label).add(call.app.default_window_icon()));
        }
        if (command == "name") return nlohmann::json(config.product_name);
        if (command == "version") return nlohmann::json(config.version.to_string());
        if (command == "identifier") return nlohmann::json(config.identifier);
        // Reached by a name that matched none of the tests above; the arguments are ignored
        // throughout, so no command here can fail on them.
        return unsupported_command(name(), command);
    }
};

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() { return std::make_unique<AppPlugin>(); }

}  // namespace qv::host::commands
