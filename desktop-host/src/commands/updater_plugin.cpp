// plugin:updater|… — holds the update settings (one endpoint, the public key for signature
// checks, passive installs). Nothing checks for or installs updates on this platform, and every
// command says so.

#include "commands/service_plugins.h"
#include "context/generated_context.h"
#include "qv/log.h"

namespace qv::host::commands {
namespace {

class UpdaterPlugin final : public Plugin {
public:
    [[nodiscard]] std::string_view name() const override { return "updater"; }

    Status initialize(const GeneratedContext& context) override {
        settings_ = context.config.updater;
        if (!settings_.active) log::info("updater.inactive", {{"reason", "no public key was configured"}});
        return ok_status();
    }

    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& /*args*/,
                                  CallContext& /*call*/) override {
        return unsupported_command(name(), command);
    }

private:
    UpdaterSettings settings_;
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() { return std::make_unique<UpdaterPlugin>(); }

}  // namespace qv::host::commands
