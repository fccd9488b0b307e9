#pragma once
// The local recogniser: CMU pocketsphinx with its US English model. Utterances are cut where the
// decoder's voice activity detection says speech ended.
//
// Ownership: decoders are expensive to load (the language model is tens of megabytes), so
// finished streams hand theirs back to a small idle pool shared by the recognizer and its
// streams; the pool lives while either does.
// Threading: open() is thread-safe; each stream owns its decoder exclusively while it lives.

#include <filesystem>
#include <memory>

#include "speech/recognizer.h"

namespace qv::speech {

struct DecoderPool;

class PocketsphinxRecognizer final : public SpeechRecognizer {
public:
    // Fails when the model folder lacks the acoustic model, dictionary or language model. The
    // model itself loads with the first stream (open() then fails if it is broken).
    static Result<std::shared_ptr<PocketsphinxRecognizer>> load(const std::filesystem::path& model_dir);
    // Whether `model_dir` holds the files load() needs.
    static bool model_present(const std::filesystem::path& model_dir);

    Result<std::unique_ptr<RecognitionStream>> open() const override;

private:
    explicit PocketsphinxRecognizer(std::shared_ptr<DecoderPool> pool) : pool_(std::move(pool)) {}
    std::shared_ptr<DecoderPool> pool_;
};

}  // namespace qv::speech
