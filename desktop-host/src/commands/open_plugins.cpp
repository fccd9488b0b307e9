// plugin:opener|open_url and plugin:shell|open — hand a web, mail or phone address to the
// desktop's default handler. The permission check already limited the address; it is checked
// again here so that no other caller can open files or programs through these services.

#include "app/app.h"
#include "commands/args.h"
#include "commands/service_plugins.h"
#include "context/permission_check.h"

namespace qv::host::commands {
namespace {

class OpenPlugin final : public Plugin {
public:
    OpenPlugin(std::string name, std::string command) : name_(std::move(name)), command_(std::move(command)) {}

    [[nodiscard]] std::string_view name() const override { return name_; }

    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& args, CallContext& call) override {
        if (command != command_) return unsupported_command(name_, command);
        auto url = text_arg(args, "url");
        if (!url) return Error{url.error()};
        if (!scope_allows(Scope::open_addresses, args)) return Error{"only web, mail and phone addresses can be opened"};
        auto opened = call.app.backend().open_external(*url);
        if (!opened) return Error{opened.error()};
        return nlohmann::json();
    }

private:
    std::string name_;
    std::string command_;
};

}  // namespace

std::unique_ptr<Plugin> make_shell_plugin() { return std::make_unique<OpenPlugin>("shell", "open"); }
std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<OpenPlugin>("opener", "open_url"); }

}  // namespace qv::host::commands
