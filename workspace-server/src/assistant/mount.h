#pragma once
// Adds /api/brain to a workspace's REST endpoints, answered by the model the settings choose.

#include <memory>
#include <string>

#include "app/workspace.h"
#include "assistant/assistant_model.h"
#include "config/settings.h"

namespace qv::assistant {

// The model named by `settings.assistant_model`; null for "none".
std::shared_ptr<const AssistantModel> model_from(const Settings& settings);

void mount_brain(app::Workspace& workspace, const Settings& settings, const std::string& session_key);

}  // namespace qv::assistant
