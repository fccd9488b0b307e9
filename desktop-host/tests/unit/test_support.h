#pragma once
// Shared set-up of the unit tests: build settings of a team site, the generated context built
// from them, and an application running on the test backend.

#include <memory>

#include "app/builder.h"
#include "app/lifecycle.h"
#include "commands/service_plugins.h"
#include "context/default_icon.h"
#include "shell/test/fake_backend.h"

namespace qv::host::assets {
const Table& fixture_assets();
}

namespace qv::host::testing {

inline BuildSettings team_settings() {
    return BuildSettings{.product_name = "Quorvane",
                         .version = "3.1.56",
                         .identifier = "app.quorvane.desktop",
                         .web_url = "https://acme.quorvane.app/",
                         .dev_url = "http://localhost:8080",
                         .workspace_domain = "quorvane.app",
                         .updater_pubkey = "",
                         .frontend_dist = "../dist"};
}

inline GeneratedContext team_context(const BuildSettings& settings = team_settings()) {
    auto context = build_generated_context(settings, assets::fixture_assets(), default_window_icon());
    if (!context) throw std::runtime_error(context.error());
    return std::move(*context);
}

// The host as main() assembles it, on the test backend, with its event loop "running".
struct RunningHost {
    shell::FakeBackend backend;
    std::unique_ptr<App> app;
    Result<int> status = 0;

    explicit RunningHost(GeneratedContext context = team_context()) {
        Builder builder;
        builder.plugin(commands::make_updater_plugin())
            .plugin(commands::make_shell_plugin())
            .plugin(commands::make_opener_plugin())
            .plugin(commands::make_notification_plugin())
            .setup(lifecycle::setup)
            .on_window_event(lifecycle::on_window_event);
        auto built = builder.build(std::move(context), backend);
        if (!built) throw std::runtime_error(built.error());
        app = std::move(*built);
        status = app->run(lifecycle::on_run_event);
        backend.requests.clear();
    }

    shell::FakeBackend::Window& main() { return backend.windows.at("main"); }
};

}  // namespace qv::host::testing
