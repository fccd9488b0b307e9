// quorvane-workspace-server: the workspace API, the web client's files and the storage stand-in.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/demo_workspace.h"
#include "app/secrets.h"
#include "app/server.h"
#include "app/workspace.h"
#include "config/settings.h"
#include "storage/database.h"
#include "storage/durable_file.h"
#include "util/log.h"

int main(int argc, char** argv) {
    bool show_help = false;
    auto settings = qv::parse_settings(argc, argv, show_help);
    if (!settings) {
        std::cerr << settings.error() << '\n';
        return show_help ? 0 : 2;
    }
    qv::log::set_level(settings->log_level);

    // The data folder holds the database, stored objects and mails with live codes: nothing this
    // process creates is for other local users, and an older, wider data folder is narrowed.
    ::umask(077);
    if (auto folder = qv::storage::make_private_folder(settings->data_dir); !folder) {
        qv::log::error("server.data_dir_failed", {{"path", settings->data_dir.string()}, {"error", folder.error()}});
        return 1;
    }
    auto secrets = qv::app::load_or_create_secrets(settings->data_dir);
    if (!secrets) {
        qv::log::error("server.secrets_failed", {{"error", secrets.error()}});
        return 1;
    }
    auto store = qv::storage::Store::open(settings->data_dir / "workspace.sqlite3");
    if (!store) {
        qv::log::error("server.database_failed", {{"error", store.error()}});
        return 1;
    }
    if (settings->seed_demo) {
        auto db = (*store)->connection();
        if (!db) {
            qv::log::error("server.database_failed", {{"error", db.error()}});
            return 1;
        }
        auto demo = qv::app::seed_demo_workspace(**db);
        if (!demo) {
            qv::log::error("server.demo_failed", {{"error", demo.error()}});
            return 1;
        }
        if (demo->has_value()) {
            // Printed for the person at the terminal only; it is not logged and not stored.
            std::printf("\nDemo workspace created. Sign in at %s as %s with password: %s\n"
                        "(teammate: %s with password: %s)\n\n",
                        settings->public_web_url.c_str(), (*demo)->email.c_str(), (*demo)->password.c_str(),
                        (*demo)->teammate_email.c_str(), (*demo)->teammate_password.c_str());
            std::fflush(stdout);
        }
    }

    auto workspace = qv::app::build_workspace(*settings, store.value(), secrets->session_key);
    if (!workspace) {
        qv::log::error("server.workspace_failed", {{"error", workspace.error()}});
        return 1;
    }
    qv::app::Server server(*settings, workspace->backends());
    auto ports = server.start();
    if (!ports) {
        qv::log::error("server.listen_failed", {{"error", ports.error()}});
        return 1;
    }
    server.stop_on_signals();
    if (settings->oauth_local_provider) {
        // Whoever reaches this server can sign up as any new address through the stand-in page:
        // say so where the person who started it will see it.
        qv::log::warn("server.oauth_stand_in_enabled",
                      {{"meaning", "Google and Apple sign-in run through a local page that believes any address typed into it; "
                                   "for development and tests only"}});
        std::fprintf(stderr, "WARNING: the local sign-in stand-in for Google and Apple is on (development only): it signs in "
                             "any new address typed into it.\n");
    }
    qv::log::info("server.ready", {{"web_port", std::to_string(ports->web)},
                                   {"api_port", std::to_string(ports->api)},
                                   {"storage_port", std::to_string(ports->storage)},
                                   {"web_url", settings->public_web_url}});
    server.run();
    qv::log::info("server.stopped");
    return 0;
}
