/*
 * Picks the speech recogniser from the settings and mounts the transcribe routes with it; a load
 * failure is returned before anything is mounted.
 */
#include "speech/mount.h"

#include "speech/pocketsphinx_recognizer.h"
#include "speech/transcribe_routes.h"

namespace qv::speech {

Result<std::shared_ptr<const SpeechRecognizer>> recognizer_from(const Settings& settings) {
    if (settings.speech_recognizer == "none") return std::shared_ptr<const SpeechRecognizer>();
    if (settings.speech_recognizer == "auto" && !PocketsphinxRecognizer::model_present(settings.speech_model_dir)) {
        return std::shared_ptr<const SpeechRecognizer>();
    }
    // Any setting other than "none" gets here, "auto" only when the model is present, so a missing
    // model is an error just for an explicit choice.
    auto loaded = PocketsphinxRecognizer::load(settings.speech_model_dir);
    if (!loaded) return Error{loaded.error()};
    return std::shared_ptr<const SpeechRecognizer>(std::move(loaded.value()));
}

Status mount_transcribe(app::Workspace& workspace, const Settings& settings, const std::string& session_key) {
    auto recognizer = recognizer_from(settings);
    if (!recognizer) return Error{recognizer.error()};
    // A null recogniser is mounted too, so the prefix exists even without speech support.
    workspace.rest.push_back(app::RestMount{std::string(kTranscribePrefix),
                                            std::make_shared<TranscribeRoutes>(session_key, std::move(recognizer.value()), StreamLimits{},
                                                                               workspace.store.get()),
                                            {}});
    return ok_status();
}

}  // namespace qv::speech
