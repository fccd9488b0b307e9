// plugin:webview|… — opening a new window with a web view (meeting windows) and listing them.
// The outcome is also sent to the calling page as the event "window-created" or "window-error".

#include <algorithm>

#include "app/app.h"
#include "commands/args.h"
#include "commands/core_plugins.h"

namespace qv::host::commands {
namespace {

// A missing or non-numeric member gives the fallback without an error. Numbers are brought into
// 200 to 8192 and lose their fraction: 100 gives 200, 800.7 gives 800 and 20000 gives 8192.
int dimension(const nlohmann::json& options, const char* name, int fallback) {
    auto it = options.find(name);
    if (it == options.end() || !it->is_number()) return fallback;
    // Clamped before the conversion: a page may send any number.
    return static_cast<int>(std::clamp(it->get<double>(), 200.0, 8192.0));
}

// Only a real JSON boolean counts; 1 or "true" silently gives the fallback.
bool flag(const nlohmann::json& options, const char* name, bool fallback) {
    auto it = options.find(name);
    return it != options.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

class WebviewPlugin final : public Plugin {
public:
    [[nodiscard]] std::string_view name() const override { return "webview"; }

    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& args, CallContext& call) override {
        if (command == "get_all_webviews") {
            // Starts as an explicit array so that an empty window list is answered with [] and not
            // null.
            nlohmann::json labels = nlohmann::json::array();
            for (const auto& window : call.app.windows()) labels.push_back(window.label());
            return labels;
        }
        if (command == "create_webview_window") return create(args, call);
        return unsupported_command(name(), command);
    }

private:
    // Failures fall into two groups. Without valid options or a label the call just returns the
    // error, since both events carry the label. Later failures are gathered in created, so that
    // they share one exit which sends "window-error" as well as returning the error.
    static Result<nlohmann::json> create(const nlohmann::json& args, CallContext& call) {
        auto options = object_arg(args, "options");
        if (!options) return Error{options.error()};
        auto label = text_arg(*options, "label");
        if (!label) return Error{label.error()};
        // The result is not tested at once: a bad url or title must go through created to be
        // announced as an event.
        auto url = text_arg(*options, "url");
        auto title = optional_text_arg(*options, "title");
        Status created = ok_status();
        if (!url) {
            created = Error{url.error()};
        } else if (!title) {
            created = Error{title.error()};
        } else {
            // The page chooses label, address, title, size, visibility and focus; the remaining
            // settings are fixed here. An absent or null title becomes the product name, while an
            // empty text is kept.
            created = call.app.create_window(
                shell::WindowSpec{.label = *label,
                                  .url = *url,
                                  .title = title->value_or(call.app.context().config.product_name),
                                  .width = dimension(*options, "width", 1024),
                                  .height = dimension(*options, "height", 768),
                                  .visible = flag(*options, "visible", true),
                                  .focus = flag(*options, "focus", true),
                                  .fullscreen = false,
                                  .resizable = true,
                                  .icon = std::nullopt},
                call.page_url);
        }
        // The results of both emits are dropped on purpose, because the command's own answer
        // already carries the outcome and a lost event must not change it.
        auto& backend = call.app.backend();
        if (!created) {
            (void)backend.emit(call.window_label, "window-error", {{"label", *label}, {"error", created.error()}});
            return Error{created.error()};
        }
        (void)backend.emit(call.window_label, "window-created", {{"label", *label}});
        return nlohmann::json();
    }
};

}  // namespace

std::unique_ptr<Plugin> make_webview_plugin() { return std::make_unique<WebviewPlugin>(); }

}  // namespace qv::host::commands
