/*
 * Assembles a Workspace from the settings, the store and the session key, each step using what
 * earlier ones made. The shared parts are owned by the Workspace, while services, accounts and
 * routes receive raw pointers to them, so the Workspace must outlive their use. The schema and
 * resolvers come first, then the bus, engine, object removal, accounts and GraphQL service, and
 * last the assistant, collaboration and speech mounts. A step that reports failure ends the build
 * with an error naming it, and what was built so far is released.
 */
#include "app/workspace.h"

#include <algorithm>
#include <chrono>

#include "accounts/oauth_routes.h"
#include "accounts/resolver_support.h"
#include "accounts/session_authenticator.h"
#include "app/resolver_registry.h"
#include "app/storage_routes.h"
#include "assistant/mount.h"
#include "chats/chats.h"
#include "collab/mount.h"
#include "docs/docs.h"
#include "files/files.h"
#include "graphql/schema.h"
#include "spaces/spaces.h"
#include "speech/mount.h"
#include "tasks/tasks.h"
#include "trash/trash.h"

namespace qv::app {

Result<Workspace> build_workspace(const Settings& settings, std::shared_ptr<storage::Store> store,
                                  const std::string& session_key) {
    auto schema = graphql::Schema::from_sdl(std::string(embedded::schema_sdl()));
    if (!schema) {
        return Error{"the compiled-in schema does not load: " + schema.error()};
    }
    graphql::Resolvers resolvers(schema.value());
    // Registration has to finish here, because the resolvers are moved into a const engine below.
    if (auto registered = register_resolvers(resolvers, settings); !registered) {
        return Error{"resolvers: " + registered.error()};
    }

    graphql::Limits limits;
    // Clients can query the schema itself only in development.
    limits.allow_introspection = settings.development;
    Workspace workspace;
    workspace.store = std::move(store);
    workspace.bus = std::make_shared<live::Bus>();
    workspace.engine = std::make_shared<const graphql::Engine>(std::move(resolvers), limits);
    graphql::Services services;
    services.put(workspace.bus.get());
    services.put(workspace.store.get());
    services.put<graphql::QueryScope>(workspace.store.get());  // one read snapshot per query
    workspace.object_removal = std::make_shared<files::ObjectRemoval>(objects_folder(settings));
    services.put(workspace.object_removal.get());
    // Removals that a stop cut short, between a purge's commit and its sweep.
    if (auto db = workspace.store->connection()) workspace.object_removal->sweep(**db);
    accounts::AccountsConfig accounts_config;
    accounts_config.session_key = session_key;
    accounts_config.web_url = settings.public_web_url;
    accounts_config.data_dir = settings.data_dir;
    accounts_config.access_seconds = settings.access_token_seconds;
    accounts_config.local_identity_providers = settings.oauth_local_provider;
    accounts_config.throttle.window = std::chrono::seconds(settings.auth_window_seconds);
    accounts_config.throttle.sign_in = {settings.sign_in_failures_per_address, settings.sign_in_failures_per_client};
    // Copies the sign-in limits, so it must stay below the line that sets them.
    accounts_config.throttle.code = accounts_config.throttle.sign_in;
    accounts_config.throttle.mail = {settings.account_mails_per_address, settings.account_mails_per_client};
    accounts_config.password_threads = static_cast<std::size_t>(settings.password_threads);
    // Half the GraphQL workers at most wait for passwords; the others stay free for the rest.
    accounts_config.password_waiting = static_cast<std::size_t>(std::max(1, settings.graphql_threads / 2));
    // A setting that yields no client ids leaves the provider out entirely. The same holds for the
    // next block.
    if (auto ids = accounts::client_ids_from(settings.google_client_id); !ids.empty()) {
        accounts_config.identity_providers.push_back(accounts::with_endpoints(
            accounts::google_provider_config(std::move(ids), settings.google_jwks_url),
            {settings.google_client_secret, settings.google_authorize_url, settings.google_token_url, settings.oauth_ca_file}));
    }
    if (auto ids = accounts::client_ids_from(settings.apple_client_id); !ids.empty()) {
        accounts_config.identity_providers.push_back(accounts::with_endpoints(
            accounts::apple_provider_config(std::move(ids), settings.apple_jwks_url),
            {settings.apple_client_secret, settings.apple_authorize_url, settings.apple_token_url, settings.oauth_ca_file}));
    }
    // The config is moved away here, so every field and provider must be set above this line.
    workspace.accounts = std::make_shared<accounts::Accounts>(std::move(accounts_config), workspace.store.get(), workspace.bus.get());
    services.put(workspace.accounts.get());
    workspace.rest.push_back(
        {"/api/oauth/", std::make_shared<accounts::OAuthRoutes>(
                            accounts::OAuthConfig{origin_of(settings.public_web_url), settings.workspace_domain, settings.oauth_local_provider,
                                                  settings.public_api_url},
                            workspace.accounts.get()),
         {"/api/oauth/handover"}});
    // Comes after the last services.put, so the service is handed the complete set.
    workspace.graphql = std::make_shared<GraphqlService>(
        workspace.engine, std::make_shared<accounts::SessionAuthenticator>(session_key, workspace.store.get()), workspace.bus, services,
        static_cast<std::size_t>(settings.graphql_threads));
    // The mounts receive a workspace that already holds its store, bus, accounts and GraphQL
    // service. This one reports no failure, while the next two can end the build.
    assistant::mount_brain(workspace, settings, session_key);
    if (auto mounted = collab::mount_internal_api(workspace, settings, session_key); !mounted) return Error{"collaboration: " + mounted.error()};
    if (auto mounted = speech::mount_transcribe(workspace, settings, session_key); !mounted) return Error{"speech: " + mounted.error()};
    return workspace;
}

}  // namespace qv::app
