#pragma once
// Adds dictation (/api/transcribe/) to a workspace's REST endpoints, with the recogniser the
// settings choose.

#include <memory>
#include <string>

#include "app/workspace.h"
#include "config/settings.h"
#include "speech/recognizer.h"

namespace qv::speech {

// The recogniser named by `settings.speech_recognizer`: null for "none", and for "auto" when the
// model is not installed; an error when "pocketsphinx" was asked for and cannot be had.
Result<std::shared_ptr<const SpeechRecognizer>> recognizer_from(const Settings& settings);

Status mount_transcribe(app::Workspace& workspace, const Settings& settings, const std::string& session_key);

}  // namespace qv::speech
