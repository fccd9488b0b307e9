/*
 * Turns the command line and the environment into one checked Settings value. Both sources go
 * through the same option table, whose entries write straight into the Settings being built or
 * into local strings that are converted later. The order matters: parse both sources, let notify
 * write the values, answer a help request, check ranges and allowed words, and only then derive
 * the public addresses that were left empty. The first problem found ends the parse with an error
 * text, so a caller never receives partly checked settings.
 */
#include "config/settings.h"

#include <boost/program_options.hpp>
#include <cctype>
#include <sstream>

namespace qv {
namespace po = boost::program_options;

namespace {

// QV_WEB_PORT -> web-port. Variables of other programs that share the QV_ prefix (the
// collaboration service's, the scripts') are ignored rather than refused.
std::string env_to_option(const po::options_description& desc, const std::string& name) {
    constexpr std::string_view prefix = "QV_";
    // rfind with position 0 can match only at the very start, so this is a prefix test that does
    // not search the rest of the name.
    if (name.rfind(prefix, 0) != 0) {
        return {};
    }
    std::string option;
    for (char c : name.substr(prefix.size())) {
        // The cast to unsigned char matters because tolower is undefined for negative char values,
        // which bytes above 127 can be.
        option.push_back(c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // An empty result tells parse_environment to skip the variable. The lookup asks for an exact
    // name (false: no abbreviations), so QV_IO_THREADS becomes io-threads and is kept, while QV_IO
    // becomes io and is skipped. Help is left out so that a QV_HELP variable cannot turn a normal
    // start into a printed help text.
    if (option == "help" || desc.find_nothrow(option, false) == nullptr) {
        return {};
    }
    return option;
}

}  // namespace

// On a parse error show_help is not written, so the caller should initialise it. Otherwise it
// tells a help text from a real error, as both come back as an Error.
Result<Settings> parse_settings(int argc, const char* const* argv, bool& show_help) {
    Settings s;
    // Paths are read through plain strings because a std::filesystem::path extracted from a stream
    // ends at the first space unless it is quoted, so a folder name with a space would be refused.
    std::string data_dir = s.data_dir.string();
    std::string web_root = s.web_root.string();
    std::string log_level = "info";

    po::options_description desc("quorvane-workspace-server options (each also as QV_<NAME> in the environment)");
    // Most defaults are read from the freshly built Settings, so changing one in the struct
    // changes both the behaviour and the help text. Options without a default leave their field
    // empty, which later code takes as "not set". The pointers given here are written by notify,
    // so s and the local strings must outlive that call. Number types limit the input as well: a
    // port of 70000 does not fit 16 bits and is refused as an invalid setting.
    desc.add_options()
        ("help", "show this help")
        ("bind-address", po::value(&s.bind_address)->default_value(s.bind_address), "address all listeners bind to")
        ("web-port", po::value(&s.web_port)->default_value(s.web_port), "port of the web client (static files); 0 picks a free port")
        ("api-port", po::value(&s.api_port)->default_value(s.api_port), "port of the API (GraphQL, WebSocket, REST under /api/)")
        ("storage-port", po::value(&s.storage_port)->default_value(s.storage_port), "port of the object storage stand-in")
        ("public-web-url", po::value(&s.public_web_url), "web client address as browsers see it (default http://localhost:<web-port>)")
        ("public-api-url", po::value(&s.public_api_url), "API address as browsers see it (default http://localhost:<api-port>)")
        ("public-collab-url", po::value(&s.public_collab_url), "collaboration service address (default ws://localhost:4001)")
        ("public-storage-url", po::value(&s.public_storage_url), "storage address as browsers see it (default http://127.0.0.1:<storage-port>)")
        ("data-dir", po::value(&data_dir)->default_value(data_dir), "folder for the database, stored objects, mail outbox and generated secrets")
        ("web-root", po::value(&web_root)->default_value(web_root), "folder of the built web client")
        ("max-request-body-bytes", po::value(&s.max_request_body_bytes)->default_value(s.max_request_body_bytes), "largest accepted request body")
        ("max-object-bytes", po::value(&s.max_object_bytes)->default_value(s.max_object_bytes), "largest stored object (uploaded file), written to disk as it arrives")
        ("io-threads", po::value(&s.io_threads)->default_value(s.io_threads), "threads serving network input and output")
        ("graphql-threads", po::value(&s.graphql_threads)->default_value(s.graphql_threads), "threads running GraphQL operations")
        ("password-threads", po::value(&s.password_threads)->default_value(s.password_threads), "threads hashing and checking passwords (64 MiB each while busy)")
        ("max-connections-per-address", po::value(&s.max_connections_per_address)->default_value(s.max_connections_per_address), "open connections one remote address may hold on each listener (0: no cap)")
        ("ws-max-operations", po::value(&s.ws_max_operations)->default_value(s.ws_max_operations), "subscriptions and unanswered operations one signed-in socket may hold")
        ("ws-max-guest-operations", po::value(&s.ws_max_guest_operations)->default_value(s.ws_max_guest_operations), "the same for a socket without a session")
        ("ws-messages-per-second", po::value(&s.ws_messages_per_second)->default_value(s.ws_messages_per_second), "messages a socket may send per second before it is closed with 1013 (0: no cap)")
        ("auth-window-seconds", po::value(&s.auth_window_seconds)->default_value(s.auth_window_seconds), "window of the sign-in, code-check and account-mail throttle")
        ("sign-in-failures-per-address", po::value(&s.sign_in_failures_per_address)->default_value(s.sign_in_failures_per_address), "failed sign-ins (and, counted apart, failed code checks) per e-mail address and window")
        ("sign-in-failures-per-client", po::value(&s.sign_in_failures_per_client)->default_value(s.sign_in_failures_per_client), "the same per client address")
        ("account-mails-per-address", po::value(&s.account_mails_per_address)->default_value(s.account_mails_per_address), "verification resends and recovery mails per e-mail address and window")
        ("account-mails-per-client", po::value(&s.account_mails_per_client)->default_value(s.account_mails_per_client), "the same per client address")
        ("seed-demo", po::bool_switch(&s.seed_demo), "create a demo workspace on first start")
        ("development", po::bool_switch(&s.development), "development conveniences (introspection, verbose errors)")
        ("workspace-domain", po::value(&s.workspace_domain)->default_value(s.workspace_domain), "domain whose sub-domains are the teams' own hosts")
        ("oauth-local-provider", po::bool_switch(&s.oauth_local_provider), "sign in with Google or Apple through a local stand-in page (offline development and tests)")
        ("access-token-seconds", po::value(&s.access_token_seconds)->default_value(s.access_token_seconds), "lifetime of a session's access token in seconds (short values test its renewal)")
        ("google-client-id", po::value(&s.google_client_id), "client ids of this server at Google, comma-separated; Google ID tokens must name one as audience")
        ("google-jwks-url", po::value(&s.google_jwks_url), "where Google's signing keys are read (default https://www.googleapis.com/oauth2/v3/certs)")
        ("apple-client-id", po::value(&s.apple_client_id), "client ids (service or bundle ids) of this server at Apple, comma-separated")
        ("apple-jwks-url", po::value(&s.apple_jwks_url), "where Apple's signing keys are read (default https://appleid.apple.com/auth/keys)")
        ("google-client-secret", po::value(&s.google_client_secret), "client secret of this server at Google; set, the browser signs in on Google's own pages")
        ("google-authorize-url", po::value(&s.google_authorize_url), "Google's authorization address (default https://accounts.google.com/o/oauth2/v2/auth)")
        ("google-token-url", po::value(&s.google_token_url), "Google's token endpoint (default https://oauth2.googleapis.com/token)")
        ("apple-client-secret", po::value(&s.apple_client_secret), "client secret (the signed JWT) of this server at Apple; set, the browser signs in on Apple's own pages")
        ("apple-authorize-url", po::value(&s.apple_authorize_url), "Apple's authorization address (default https://appleid.apple.com/auth/authorize)")
        ("apple-token-url", po::value(&s.apple_token_url), "Apple's token endpoint (default https://appleid.apple.com/auth/token)")
        ("oauth-ca-file", po::value(&s.oauth_ca_file), "PEM certificates trusted for the identity providers' endpoints besides the system's store")
        ("picture-suggestions", po::value(&s.picture_suggestions)->default_value(s.picture_suggestions), "cover suggestions: team (the team's earlier covers) or none")
        ("assistant-model", po::value(&s.assistant_model)->default_value(s.assistant_model), "what answers the assistant: local (in-process text rules) or none (switched off)")
        ("speech-recognizer", po::value(&s.speech_recognizer)->default_value(s.speech_recognizer), "what recognises dictation: pocketsphinx (offline, US English), none (switched off), or auto (pocketsphinx when its model is installed)")
        ("speech-model-dir", po::value(&s.speech_model_dir)->default_value(s.speech_model_dir), "the pocketsphinx model folder (holding en-us/, cmudict-en-us.dict and en-us.lm.bin)")
        ("log-level", po::value(&log_level)->default_value(log_level), "debug, info, warn or error");

    po::variables_map vm;
    try {
        // The order of the two store calls sets the precedence: a value already stored is not
        // replaced by a later call, except when it is only a default. With --web-port 9000 and
        // QV_WEB_PORT=9100 the result is 9000; without the argument it is 9100.
        po::store(po::parse_command_line(argc, argv, desc), vm);
        po::store(po::parse_environment(desc, [&desc](const std::string& name) { return env_to_option(desc, name); }), vm);
        // Until this call the values exist only in vm; s and the local strings are filled here, so
        // nothing above may read them as parsed.
        po::notify(vm);
    } catch (const po::error& e) {
        return Error{std::string("invalid setting: ") + e.what()};
    }

    show_help = vm.count("help") > 0;
    // Answered before the range checks, so help still prints when some number is out of range.
    // Text that cannot be converted has already failed above.
    if (show_help) {
        std::ostringstream out;
        out << desc;
        return Error{out.str()};
    }
    // The level has its own parser, which fills s.log_level; the option itself is held as text
    // until here.
    if (!log::parse_level(log_level, s.log_level)) {
        return Error{"invalid setting: log-level must be debug, info, warn or error"};
    }
    // The count is a signed int, so a negative number gets through parsing and is refused here.
    if (s.io_threads < 1 || s.io_threads > 64) {
        return Error{"invalid setting: io-threads must be between 1 and 64"};
    }
    if (s.graphql_threads < 2 || s.graphql_threads > 256) {
        return Error{"invalid setting: graphql-threads must be between 2 and 256"};
    }
    // By the 64 MiB per busy thread given in the option's help, the default of 2 can take 128 MiB
    // and the upper bound of 64 takes 4 GiB.
    if (s.password_threads < 1 || s.password_threads > 64) {
        return Error{"invalid setting: password-threads must be between 1 and 64"};
    }
    // Zero is refused here, unlike for max-connections-per-address and ws-messages-per-second,
    // where it means no cap.
    if (s.ws_max_operations < 1 || s.ws_max_guest_operations < 1) {
        return Error{"invalid setting: ws-max-operations and ws-max-guest-operations must be at least 1"};
    }
    // 24 * 3600 is the 86400 named in the message; the bound itself is allowed.
    if (s.auth_window_seconds < 1 || s.auth_window_seconds > 24 * 3600) {
        return Error{"invalid setting: auth-window-seconds must be between 1 and 86400"};
    }
    if (s.access_token_seconds < 1 || s.access_token_seconds > 24 * 3600) {
        return Error{"invalid setting: access-token-seconds must be between 1 and 86400"};
    }
    // This word and the two below are compared exactly, so "Team" is refused.
    if (s.picture_suggestions != "team" && s.picture_suggestions != "none") {
        return Error{"invalid setting: picture-suggestions must be team or none"};
    }
    if (s.assistant_model != "local" && s.assistant_model != "none") {
        return Error{"invalid setting: assistant-model must be local or none"};
    }
    // "auto" is kept as it is: whether the model is installed is not looked up here.
    if (s.speech_recognizer != "auto" && s.speech_recognizer != "pocketsphinx" && s.speech_recognizer != "none") {
        return Error{"invalid setting: speech-recognizer must be pocketsphinx, none or auto"};
    }
    s.data_dir = data_dir;
    s.web_root = web_root;
    // Must follow notify, since it needs the final port: with web-port 9000 the address ends in
    // :9000. An address that was set is kept unchanged, without a check of its form.
    if (s.public_web_url.empty()) {
        s.public_web_url = "http://localhost:" + std::to_string(s.web_port);
    }
    if (s.public_api_url.empty()) {
        s.public_api_url = "http://localhost:" + std::to_string(s.api_port);
    }
    // The collaboration service has no port option in this table, so its default is a fixed
    // address rather than a derived one.
    if (s.public_collab_url.empty()) {
        s.public_collab_url = "ws://localhost:4001";
    }
    if (s.public_storage_url.empty()) {
        s.public_storage_url = "http://127.0.0.1:" + std::to_string(s.storage_port);
    }
    // The four public addresses are filled by now. The identity providers' addresses may still be
    // empty, and whoever uses them has to apply the defaults named in the help.
    return s;
}

}  // namespace qv
