/*
 * Turns a stream of audio samples into partial and final texts with pocketsphinx. load checks the
 * model files and builds the shared configuration; open takes a decoder from the pool and wraps it
 * in a stream, which returns it when destroyed. Within a stream, feed starts an utterance when
 * none is running, reports changed partial texts while speech is heard, and closes the utterance
 * at a pause. finish closes the last one, after which feed returns an error.
 */
#include "speech/pocketsphinx_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <mutex>
#include <vector>

namespace qv::speech {

namespace {

struct ModelFiles {
    std::filesystem::path acoustic;
    std::filesystem::path dictionary;
    std::filesystem::path language;
};

ModelFiles files_in(const std::filesystem::path& dir) {
    return {dir / "en-us", dir / "cmudict-en-us.dict", dir / "en-us.lm.bin"};
}

// The decoder reports through a process-wide log that would flood standard error with every
// utterance; nothing in it is needed to run.
void silence_decoder_log() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

// A null text, which the decoder gives when it has no hypothesis, becomes an empty string. For "
// hello world " the first kept index is 2 and the last 12, so 12 - 2 + 1 = 11 characters remain.
std::string trimmed(const char* text) {
    std::string out = text ? text : "";
    auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Idle decoders for reuse, and the configuration they were built from.
struct DecoderPool {
    // Limits the decoders kept idle, not the streams open at once. If three streams end, the first
    // two decoders are kept and the third is freed.
    static constexpr std::size_t kMaxIdle = 2;
    cmd_ln_t* config = nullptr;
    std::mutex mutex;
    std::vector<ps_decoder_t*> idle;

    // No lock is needed: each stream shares ownership of the pool, so this runs only after the
    // last stream has given its decoder back.
    ~DecoderPool() {
        for (auto* decoder : idle) ps_free(decoder);
        if (config) cmd_ln_free_r(config);
    }

    // One lock for the idle list and for loading and freeing decoders: each of those changes
    // the shared configuration's reference count, which is not atomic.
    ps_decoder_t* take() {
        std::lock_guard lock(mutex);
        if (!idle.empty()) {
            auto* decoder = idle.back();
            idle.pop_back();
            return decoder;
        }
        // Loads the model with the lock held, so other callers wait meanwhile. Failure gives null,
        // which open turns into an error.
        return ps_init(config);
    }
    void give_back(ps_decoder_t* decoder) {
        std::lock_guard lock(mutex);
        if (idle.size() < kMaxIdle) {
            idle.push_back(decoder);
        } else {
            ps_free(decoder);
        }
    }
};

namespace {

class PocketsphinxStream final : public RecognitionStream {
public:
    PocketsphinxStream(std::shared_ptr<DecoderPool> pool, ps_decoder_t* decoder) : pool_(std::move(pool)), decoder_(decoder) {}
    ~PocketsphinxStream() override {
        // A decoder must go back with its utterance ended, or ps_start_utt would fail for the next
        // stream that takes it.
        if (in_utterance_) ps_end_utt(decoder_);
        pool_->give_back(decoder_);
    }
    // A copy would give the same decoder back twice.
    PocketsphinxStream(const PocketsphinxStream&) = delete;
    PocketsphinxStream& operator=(const PocketsphinxStream&) = delete;

    Result<std::vector<RecognitionResult>> feed(std::span<const std::int16_t> samples) override {
        std::vector<RecognitionResult> out;
        if (finished_) return Error{"the stream is finished"};
        if (!in_utterance_) {
            if (ps_start_utt(decoder_) < 0) return Error{"the recogniser could not start an utterance"};
            in_utterance_ = true;
            last_partial_.clear();
        }
        // The two FALSE flags ask for the search to run right away and say that this is not the
        // whole utterance.
        if (ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, FALSE) < 0) {
            return Error{"the recogniser could not process the audio"};
        }
        const bool speaking = ps_get_in_speech(decoder_) != 0;
        if (speaking) {
            heard_speech_ = true;
            auto partial = trimmed(ps_get_hyp(decoder_, nullptr));
            // The hypothesis often stays the same between chunks, so it is reported only when it
            // has changed.
            if (!partial.empty() && partial != last_partial_) {
                last_partial_ = partial;
                out.push_back({partial, true});
            }
        } else if (heard_speech_) {
            // The speaker paused: close this utterance and start listening for the next.
            if (auto final_text = end_utterance(); !final_text.empty()) out.push_back({final_text, false});
        }
        return out;
    }

    Result<std::vector<RecognitionResult>> finish() override {
        std::vector<RecognitionResult> out;
        // A second finish gives an empty list and no error.
        if (finished_) return out;
        finished_ = true;
        if (auto final_text = end_utterance(); !final_text.empty()) out.push_back({final_text, false});
        return out;
    }

private:
    // Silence before any speech does not end an utterance; feed calls this only once speech has
    // been heard. For chunks of silence, speech and silence it yields nothing, a partial text,
    // then the final one, and the next chunk starts a new utterance.
    std::string end_utterance() {
        if (!in_utterance_) return {};
        ps_end_utt(decoder_);
        in_utterance_ = false;
        heard_speech_ = false;
        last_partial_.clear();
        // Read after ps_end_utt, which completes the search, so the final text may differ from the
        // last partial.
        return trimmed(ps_get_hyp(decoder_, nullptr));
    }

    std::shared_ptr<DecoderPool> pool_;
    ps_decoder_t* decoder_;
    std::string last_partial_;
    bool in_utterance_ = false;
    bool heard_speech_ = false;
    bool finished_ = false;
};

}  // namespace

bool PocketsphinxRecognizer::model_present(const std::filesystem::path& model_dir) {
    // With the error_code overloads, a missing or unreadable path counts as absent and does not
    // throw.
    std::error_code ec;
    auto files = files_in(model_dir);
    return std::filesystem::is_directory(files.acoustic, ec) && std::filesystem::is_regular_file(files.dictionary, ec) &&
           std::filesystem::is_regular_file(files.language, ec);
}

Result<std::shared_ptr<PocketsphinxRecognizer>> PocketsphinxRecognizer::load(const std::filesystem::path& model_dir) {
    if (!model_present(model_dir)) return Error{"no pocketsphinx model in " + model_dir.string()};
    silence_decoder_log();
    auto files = files_in(model_dir);
    auto pool = std::make_shared<DecoderPool>();
    // Samples passed to feed must be 16 kHz, as set here. The closing nullptr ends the variable
    // argument list and has to stay last.
    pool->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", files.acoustic.c_str(), "-dict", files.dictionary.c_str(), "-lm",
                               files.language.c_str(), "-samprate", "16000", "-logfn", "/dev/null", nullptr);
    if (!pool->config) return Error{"the pocketsphinx configuration was refused"};
    // Decoders load on first use, off the caller's thread: every server (and every test server)
    // builds a recognizer, and most never hear a word.
    return std::shared_ptr<PocketsphinxRecognizer>(new PocketsphinxRecognizer(std::move(pool)));
}

Result<std::unique_ptr<RecognitionStream>> PocketsphinxRecognizer::open() const {
    // Without an idle decoder this loads the model, so a model that is present but broken shows up
    // here and not in load.
    auto* decoder = pool_->take();
    if (!decoder) return Error{"the recogniser could not load its model"};
    return std::unique_ptr<RecognitionStream>(std::make_unique<PocketsphinxStream>(pool_, decoder));
}

}  // namespace qv::speech
