/*
 * Loads or creates the secrets in the data directory, then appends a REST mount for the internal
 * API; if the secrets cannot be had, it returns their error and leaves the workspace's endpoint
 * list unchanged.
 */
#include "collab/mount.h"

#include "app/secrets.h"
#include "collab/internal_api.h"

namespace qv::collab {

Status mount_internal_api(app::Workspace& workspace, const Settings& settings, const std::string& session_key) {
    auto secrets = app::load_or_create_secrets(settings.data_dir);
    if (!secrets) {
        return Error{secrets.error()};
    }
    workspace.rest.push_back(app::RestMount{
        std::string(kInternalPrefix),
        std::make_shared<InternalApi>(workspace.store, workspace.bus, session_key, secrets->collab_shared_secret),
        {}});
    return ok_status();
}

}  // namespace qv::collab
