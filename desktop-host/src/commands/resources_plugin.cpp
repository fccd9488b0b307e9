// plugin:resources|close — releases an image or tray reference a page holds.

#include "app/app.h"
#include "commands/args.h"
#include "commands/core_plugins.h"

namespace qv::host::commands {
namespace {

class ResourcesPlugin final : public Plugin {
public:
    [[nodiscard]] std::string_view name() const override { return "resources"; }

    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& args, CallContext& call) override {
        if (command != "close") return unsupported_command(name(), command);
        auto id = rid_arg(args, "rid");
        if (!id) return Error{id.error()};
        // Works for images and tray references alike, but only in the calling window's table.
        // Closing a tray reference forgets the number and leaves the icon itself in place. A
        // second close of the same number is an error, as the entry is gone.
        if (!call.app.resources(call.window_label).close(*id)) return Error{"no resource with id " + std::to_string(*id)};
        return nlohmann::json();
    }
};

}  // namespace

std::unique_ptr<Plugin> make_resources_plugin() { return std::make_unique<ResourcesPlugin>(); }

}  // namespace qv::host::commands
