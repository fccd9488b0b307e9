/*
 * Picks the assistant's model from the settings and registers the brain route on a workspace; any
 * setting other than "local" yields a null model, which BrainRoutes is still given.
 */
#include "assistant/mount.h"

#include "assistant/brain_routes.h"
#include "assistant/local_model.h"

namespace qv::assistant {

std::shared_ptr<const AssistantModel> model_from(const Settings& settings) {
    if (settings.assistant_model == "local") return std::make_shared<const LocalModel>();
    return nullptr;
}

void mount_brain(app::Workspace& workspace, const Settings& settings, const std::string& session_key) {
    workspace.rest.push_back(
        app::RestMount{std::string(kBrainPath), std::make_shared<BrainRoutes>(workspace.store, session_key, model_from(settings)),
                       {std::string(kBrainPath)}});
}

}  // namespace qv::assistant
