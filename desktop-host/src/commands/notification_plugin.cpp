// plugin:notification|… — desktop notifications for pages. This platform has no per-application
// notification permission, so permission is always granted.

#include "app/app.h"
#include "commands/args.h"
#include "commands/notification_script.h"
#include "commands/service_plugins.h"

namespace qv::host::commands {
namespace {

class NotificationPlugin final : public Plugin {
public:
    [[nodiscard]] std::string_view name() const override { return "notification"; }

    // With true, the script sends is_permission_granted at page start; the answer below moves its
    // permission from 'default' to 'granted'.
    [[nodiscard]] std::optional<std::string> page_script() const override { return notification_script(true); }

    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& args, CallContext& call) override {
        if (command == "is_permission_granted") return nlohmann::json(true);
        if (command == "request_permission") return nlohmann::json("granted");
        if (command != "notify") return unsupported_command(name(), command);

        // The page's script wraps title and body in an "options" object. Leaving it out is not an
        // error: the object is then empty.
        auto options = object_arg(args, "options");
        if (!options) return Error{options.error()};
        auto title = optional_text_arg(*options, "title");
        if (!title) return Error{title.error()};
        auto body = optional_text_arg(*options, "body");
        if (!body) return Error{body.error()};
        // An absent or null title or body becomes an empty text, while another type, such as a
        // number, has already been refused above.
        auto shown = call.app.backend().show_notification(
            shell::NotificationSpec{.title = title->value_or(""), .body = body->value_or("")});
        if (!shown) return Error{shown.error()};
        // Success carries no data, so the page's call resolves with null.
        return nlohmann::json();
    }
};

}  // namespace

std::unique_ptr<Plugin> make_notification_plugin() { return std::make_unique<NotificationPlugin>(); }

}  // namespace qv::host::commands
