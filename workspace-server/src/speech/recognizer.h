#pragma once
// Speech to text behind one interface, so the transcription endpoint does not care which engine
// listens. Audio is mono 16-bit signed PCM at 16000 Hz.
//
// Ownership: a recognizer is shared (shared_ptr); each stream it opens is owned by one caller
// and may outlive nothing it needs (streams keep what they use alive).
// Threading: SpeechRecognizer::open is thread-safe. A RecognitionStream is not: one thread (or
// strand) at a time feeds and finishes it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "util/result.h"

namespace qv::speech {

inline constexpr int kSampleRate = 16000;

struct RecognitionResult {
    std::string text;
    // A partial result is the current guess for the utterance still being spoken; it replaces
    // the previous partial. A final one closes an utterance and is never revised.
    bool partial = true;

    bool operator==(const RecognitionResult&) const = default;
};

class RecognitionStream {
public:
    virtual ~RecognitionStream() = default;
    // Recognises more audio; returns what changed (new partials, finished utterances), never
    // an empty text.
    virtual Result<std::vector<RecognitionResult>> feed(std::span<const std::int16_t> samples) = 0;
    // No more audio: the final result for what is left, if any. The stream is spent afterwards.
    virtual Result<std::vector<RecognitionResult>> finish() = 0;
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;
    virtual Result<std::unique_ptr<RecognitionStream>> open() const = 0;
};

}  // namespace qv::speech
