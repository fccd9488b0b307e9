#pragma once
// Adds the internal collaboration API to a workspace's REST endpoints. The shared secret is
// the one generated into <data-dir>/secrets/ (see app/secrets.h), which the collaboration
// service reads from the same folder.

#include <string>

#include "app/workspace.h"
#include "config/settings.h"
#include "util/result.h"

namespace qv::collab {

Status mount_internal_api(app::Workspace& workspace, const Settings& settings, const std::string& session_key);

}  // namespace qv::collab
