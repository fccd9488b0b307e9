// plugin:window|… — the window list, showing and focusing (meeting windows, from "main"), and
// the badge and overlay of the calling window.

#include "app/app.h"
#include "commands/args.h"
#include "commands/core_plugins.h"

namespace qv::host::commands {
namespace {

class WindowPlugin final : public Plugin {
public:
    [[nodiscard]] std::string_view name() const override { return "window"; }

    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& args, CallContext& call) override {
        if (command == "get_all_windows") {
            // Begins as an array, so a list without windows is sent as [] and not null.
            nlohmann::json labels = nlohmann::json::array();
            for (const auto& window : call.app.windows()) labels.push_back(window.label());
            return labels;
        }
        // These two act on the window named in the arguments, whereas the badge and overlay
        // commands below act on the window that made the call.
        if (command == "show" || command == "set_focus") return show_or_focus(command, args, call);
        if (command == "set_badge_count") return set_badge_count(args, call);
        if (command == "set_overlay_icon") return set_overlay_icon(args, call);
        return unsupported_command(name(), command);
    }

private:
    // Shared by both commands because they differ only in the final call. It expects one of the
    // two names that invoke lets through: whatever is not "show" is treated as a request for
    // focus.
    static Result<nlohmann::json> show_or_focus(std::string_view command, const nlohmann::json& args,
                                                CallContext& call) {
        auto label = text_arg(args, "label");
        if (!label) return Error{label.error()};
        auto window = call.app.get_window(*label);
        if (!window) return Error{"no window labelled \"" + *label + "\""};
        auto done = command == "show" ? window->show() : window->set_focus();
        if (!done) return Error{done.error()};
        return nlohmann::json();
    }

    // 0 and null clear the badge.
    static Result<nlohmann::json> set_badge_count(const nlohmann::json& args, CallContext& call) {
        // The outer Result tells whether the argument was valid, the inner optional whether a
        // number was given; hence the double dereference below.
        auto count = optional_integer_arg(args, "value");
        if (!count) return Error{count.error()};
        if (*count && **count < 0) return Error{"a badge count cannot be negative"};
        // Leaves the backend one way to clear the badge: 5 stays 5, while 0, null and an absent
        // value all become an empty optional. Negative numbers were refused just above.
        const auto value = (*count && **count > 0) ? *count : std::nullopt;
        auto done = call.app.backend().set_badge_count(call.window_label, value);
        if (!done) return Error{done.error()};
        return nlohmann::json();
    }

    // An absent or null value is passed on as an empty optional, without touching the resource
    // table. A number must name an image in the calling window's table; an unknown number or a
    // tray reference is an error, and the backend is then not called.
    static Result<nlohmann::json> set_overlay_icon(const nlohmann::json& args, CallContext& call) {
        auto id = optional_rid_arg(args, "value");
        if (!id) return Error{id.error()};
        std::optional<Image> icon;
        if (*id) {
            const Image* image = call.app.resources(call.window_label).get<Image>(**id);
            if (image == nullptr) return Error{"no image with id " + std::to_string(**id)};
            // Copied out of the table, so the icon handed to the backend does not depend on the
            // table entry.
            icon = *image;
        }
        auto done = call.app.backend().set_overlay_icon(call.window_label, icon);
        if (!done) return Error{done.error()};
        return nlohmann::json();
    }
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin() { return std::make_unique<WindowPlugin>(); }

}  // namespace qv::host::commands
