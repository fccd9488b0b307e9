// plugin:tray|… — finding the tray icon by identifier, and repainting it and its tooltip.

#include "app/app.h"
#include "commands/args.h"
#include "commands/core_plugins.h"

namespace qv::host::commands {
namespace {

class TrayPlugin final : public Plugin {
public:
    [[nodiscard]] std::string_view name() const override { return "tray"; }

    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& args, CallContext& call) override {
        ResourceTable& resources = call.app.resources(call.window_label);
        if (command == "get_by_id") {
            auto id = text_arg(args, "id");
            if (!id) return Error{id.error()};
            // An unknown identifier is not an error: the page receives null and nothing is added
            // to the table.
            if (!call.app.has_tray(*id)) return nlohmann::json();
            // The entry holds just the identifier, which the set commands later hand to the
            // backend.
            return nlohmann::json(resources.add(TrayReference{*id}));
        }
        // Tested before "rid" is read, so that an unknown command is reported as such and not as a
        // missing argument.
        if (command != "set_icon" && command != "set_tooltip") return unsupported_command(name(), command);

        auto rid = rid_arg(args, "rid");
        if (!rid) return Error{rid.error()};
        // The number must come from get_by_id; the number of an image gives null here just as an
        // unknown one does.
        const TrayReference* tray = resources.get<TrayReference>(*rid);
        if (tray == nullptr) return Error{"no tray icon with id " + std::to_string(*rid)};
        Status done = ok_status();
        if (command == "set_icon") {
            auto icon = optional_rid_arg(args, "icon");
            if (!icon) return Error{icon.error()};
            // An absent or null icon parses successfully as an empty optional, so it needs its own
            // refusal before the number is used.
            if (!*icon) return Error{"removing the tray icon's image is not supported on this platform"};
            const Image* image = resources.get<Image>(**icon);
            if (image == nullptr) return Error{"no image with id " + std::to_string(**icon)};
            done = call.app.backend().set_tray_icon(tray->id, *image);
        } else {
            auto tooltip = optional_text_arg(args, "tooltip");
            if (!tooltip) return Error{tooltip.error()};
            // The optional is passed on as it is, so an absent or null tooltip reaches the backend
            // as no value, distinct from an empty text.
            done = call.app.backend().set_tray_tooltip(tray->id, *tooltip);
        }
        if (!done) return Error{done.error()};
        return nlohmann::json();
    }
};

}  // namespace

std::unique_ptr<Plugin> make_tray_plugin() { return std::make_unique<TrayPlugin>(); }

}  // namespace qv::host::commands
