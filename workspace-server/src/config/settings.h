#pragma once
// Every address, port, folder and limit of the workspace server. Read once at start from the
// command line and QV_* environment variables (the command line wins); immutable afterwards, so
// it may be shared by reference across threads.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "util/log.h"
#include "util/result.h"

namespace qv {

struct Settings {
    std::string bind_address = "127.0.0.1";
    std::uint16_t web_port = 8080;
    std::uint16_t api_port = 4000;
    std::uint16_t storage_port = 4002;

    // Addresses as the browser sees them. Empty means "derived from the ports above".
    std::string public_web_url;
    std::string public_api_url;
    std::string public_collab_url;
    std::string public_storage_url;

    std::filesystem::path data_dir = "var";
    std::filesystem::path web_root = "web-client/dist";

    std::size_t max_request_body_bytes = 8 * 1024 * 1024;
    // The largest stored object (an uploaded file). Uploads stream to disk, so this bounds disk
    // use, not memory.
    std::uint64_t max_object_bytes = std::uint64_t{2} << 30;
    // Threads serving network input and output; GraphQL operations run on their own workers,
    // and password hashing on a few more, so a slow operation never holds up a listener.
    int io_threads = 2;
    int graphql_threads = 8;
    int password_threads = 2;
    // Caps on what one client may hold or send.
    std::size_t max_connections_per_address = 256;
    std::size_t ws_max_operations = 100;
    std::size_t ws_max_guest_operations = 10;
    std::size_t ws_messages_per_second = 100;
    // Throttle of sign-ins, code checks and account mails, per e-mail address and per client
    // address within a window; successful sign-ins and checks do not count.
    std::int64_t auth_window_seconds = 15 * 60;
    std::size_t sign_in_failures_per_address = 10;
    std::size_t sign_in_failures_per_client = 100;
    std::size_t account_mails_per_address = 3;
    std::size_t account_mails_per_client = 20;
    bool seed_demo = false;
    bool development = false;
    // Teams live on sub-domains of this domain; sign-in may return to them.
    std::string workspace_domain = "localhost";
    // Offline stand-in for the Google and Apple sign-in pages (development and tests only).
    bool oauth_local_provider = false;
    // Lifetime of a session's access token; the refresh token renews it.
    std::int64_t access_token_seconds = 15 * 60;
    // Sign-in with Google and Apple ID tokens: this server's client ids (comma-separated; empty
    // turns the provider off) and where the provider publishes its keys (empty: its own address).
    std::string google_client_id;
    std::string google_jwks_url;
    std::string apple_client_id;
    std::string apple_jwks_url;
    // The browser's sign-in through the provider's own pages (authorization-code flow): on when
    // a client secret is set, else the local stand-in (when enabled) answers. Secrets are read
    // from settings only and never logged. Endpoints default to the provider's published ones.
    std::string google_client_secret;
    std::string google_authorize_url;
    std::string google_token_url;
    std::string apple_client_secret;
    std::string apple_authorize_url;
    std::string apple_token_url;
    // PEM certificates trusted for the providers' endpoints besides the system's store.
    std::string oauth_ca_file;
    // Where cover suggestions come from: "team" (the team's earlier covers) or "none".
    std::string picture_suggestions = "team";
    // Which model answers the assistant: "local" (rules that run in this process) or "none".
    std::string assistant_model = "local";
    // What turns dictation into text: "pocketsphinx" (offline, US English), "none" (switched
    // off), or "auto": pocketsphinx when its model is in `speech_model_dir`, else none.
    std::string speech_recognizer = "auto";
    std::string speech_model_dir = "/usr/share/pocketsphinx/model/en-us";
    log::Level log_level = log::Level::info;
};

// Returns the settings, or an error text suitable for printing before exit. `show_help` is set
// when --help was asked for; the help text is then in the error.
Result<Settings> parse_settings(int argc, const char* const* argv, bool& show_help);

}  // namespace qv
