// quorvane-desktop: shows the Quorvane web client in a desktop window, keeps a tray icon, and
// lets the client's pages call the host's permitted commands. Takes no arguments.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/builder.h"
#include "app/context_thread.h"
#include "app/lifecycle.h"
#include "commands/service_plugins.h"
#include "context/default_icon.h"
#include "context/embedded_assets.h"
#include "qv/log.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/gtk/snapshot.h"
#ifdef QV_HOST_WITH_PROBE
#include "shell/gtk/probe.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// An empty variable counts as unset, so callers need only a null check. The pointer belongs to the
// process environment and must not be freed.
const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Start-up time to the first page load, for the benchmarks.
void report_first_load(qv::host::shell::gtk::GtkBackend& backend, Clock::time_point started) {
    // The flag lives on the heap because the observer outlives this call. Copies of the lambda
    // share it, and it can be written through the pointer although the lambda is not mutable.
    auto reported = std::make_shared<bool>(false);
    backend.add_load_observer([started, reported](const std::string& label) {
        if (*reported || label != qv::host::lifecycle::kMainWindow) return;
        *reported = true;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        qv::log::info("host.first_page_loaded", {{"ms", std::to_string(ms)}});
    });
}

void report_peak_memory() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        // Linux gives ru_maxrss in kibibytes, which the key name relies on.
        qv::log::info("host.exit", {{"peak_rss_kib", std::to_string(usage.ru_maxrss)}});
    }
}

}  // namespace

int main() {
    using namespace qv::host;
    // Taken before anything else, so that the reported time also covers building the context and
    // the application.
    const auto started = Clock::now();

    Builder builder;
    builder.plugin(commands::make_updater_plugin())
        .plugin(commands::make_shell_plugin())
        .plugin(commands::make_opener_plugin())
        .plugin(commands::make_notification_plugin())
        .setup(lifecycle::setup)
        .on_window_event(lifecycle::on_window_event);

    const BuildSettings settings = with_development_overrides(compiled_build_settings(), environment);
    GeneratedContext context = build_context_or_exit([&settings] {
        return build_generated_context(settings, assets::client_assets(), default_window_icon());
    });

    // Declared before app, so it is destroyed after the application that was built on it.
    shell::gtk::GtkBackend backend;
    auto app = builder.build(std::move(context), backend);
    if (!app) {
        std::fprintf(stderr, "error while building application: %s\n", app.error().c_str());
        // abort() ends the process with SIGABRT and runs no destructors, so the message has to be
        // printed first.
        std::abort();
    }

    // Observers go in before run(), since pages load only once the loop is up and the first load
    // could otherwise be missed.
    report_first_load(backend, started);
    if (const char* snapshot = environment("QV_HOST_SNAPSHOT")) {
        shell::gtk::snapshot_when_loaded(backend, std::string(lifecycle::kMainWindow), snapshot);
    }
#ifdef QV_HOST_WITH_PROBE
    if (const char* folder = environment("QV_HOST_PROBE_DIR")) {
        if (auto probe = shell::gtk::start_probe(backend, folder); !probe) {
            std::fprintf(stderr, "%s\n", probe.error().c_str());
            return 2;
        }
    }
#endif

    // Blocks until the event loop ends; on success the result holds the exit status that main
    // returns.
    auto status = (*app)->run(lifecycle::on_run_event);
    if (!status) {
        std::fprintf(stderr, "Failed to setup app: %s\n", status.error().c_str());
        std::abort();
    }
    // Read after the loop, so that the peak covers the whole session.
    report_peak_memory();
    return *status;
}
