/*
 * Collects plug-ins and handlers, then build turns them into an App connected to the backend. The
 * setters return the builder so calls can be chained. Since build moves the stored parts out, a
 * builder serves for one application.
 */
#include "app/builder.h"

#include "commands/core_plugins.h"

namespace qv::host {

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupHandler handler) {
    setup_ = std::move(handler);
    return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler) {
    window_events_ = std::move(handler);
    return *this;
}

std::vector<std::string> Builder::plugin_names() const {
    std::vector<std::string> names;
    for (const auto& plugin : plugins_) names.emplace_back(plugin->name());
    return names;
}

Result<std::unique_ptr<App>> Builder::build(GeneratedContext context, shell::Backend& backend) {
    std::vector<std::unique_ptr<Plugin>> plugins = std::move(plugins_);
    plugins_.clear();
    for (auto& core : commands::make_core_plugins()) plugins.push_back(std::move(core));

    // Each name is compared with those before it, so plug-in 2 is checked against 0 and 1, and a
    // duplicate is refused before it is initialized.
    for (std::size_t i = 0; i < plugins.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (plugins[i]->name() == plugins[j]->name()) {
                return Error{"plug-in \"" + std::string(plugins[i]->name()) + "\" is registered twice"};
            }
        }
        if (auto ready = plugins[i]->initialize(context); !ready) {
            return Error{"plug-in \"" + std::string(plugins[i]->name()) + "\": " + ready.error()};
        }
    }
    // Scripts are gathered after initialization, so they may depend on settings read there, and
    // before the plug-ins are moved into the App.
    std::vector<std::string> scripts;
    for (const auto& plugin : plugins) {
        if (auto script = plugin->page_script()) scripts.push_back(std::move(*script));
    }
    // Copied now because the context is moved into the App before configure needs them.
    const std::string identifier = context.config.identifier;
    const std::string product_name = context.config.product_name;
    auto app = std::make_unique<App>(std::move(context), backend, std::move(plugins), std::move(setup_),
                                     std::move(window_events_));
    backend.configure(*app, identifier, product_name, std::string(kLocalScheme));
    for (const auto& script : scripts) backend.add_page_script(script);
    return app;
}

}  // namespace qv::host
