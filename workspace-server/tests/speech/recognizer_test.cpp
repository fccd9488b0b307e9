/*
 * Feeds the recorded digits and plain silence straight into the pocketsphinx recogniser, with no
 * server in between, and checks which partial and final texts come back. The fixture loads the
 * model before each test and skips the test when the model is not installed. Tests then open a
 * stream, feed it 16 kHz samples in order and call finish once at the end. The load failure test
 * stands outside the fixture, so it runs on machines without the model too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>

#include "speech/pocketsphinx_recognizer.h"
#include "speech/fixture_audio.h"

namespace {

using qv::speech::PocketsphinxRecognizer;
using qv::speech::RecognitionResult;

const std::filesystem::path kModel = "/usr/share/pocketsphinx/model/en-us";

// Splits on whitespace, so runs of spaces and the trailing space left by joining finals give no
// empty words.
std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Everything a stream says about the fixture fed in 100 ms pieces, then finished.
std::vector<RecognitionResult> recognise_fixture(PocketsphinxRecognizer& recognizer, std::size_t leading_silence_samples = 0) {
    auto samples = std::vector<std::int16_t>(leading_silence_samples, 0);
    auto speech = qv::testing::wav_samples(qv::testing::kDigitsWav);
    EXPECT_FALSE(speech.empty()) << "unreadable fixture " << qv::testing::kDigitsWav;
    samples.insert(samples.end(), speech.begin(), speech.end());
    samples.insert(samples.end(), 16000, 0);  // a second of silence ends the utterance
    auto stream = recognizer.open();
    EXPECT_TRUE(stream) << stream.error();
    std::vector<RecognitionResult> results;
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
        // 1600 samples are 100 ms at 16 kHz. The min shortens the last piece, because subspan must
        // not reach past the end: with 17000 samples the piece at 16000 holds 1000.
        auto piece = std::span<const std::int16_t>(samples).subspan(at, std::min<std::size_t>(1600, samples.size() - at));
        auto got = (*stream)->feed(piece);
        EXPECT_TRUE(got) << got.error();
        results.insert(results.end(), got->begin(), got->end());
    }
    auto last = (*stream)->finish();
    EXPECT_TRUE(last) << last.error();
    results.insert(results.end(), last->begin(), last->end());
    return results;
}

class RecognizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test sees a null
        // recognizer_.
        if (!PocketsphinxRecognizer::model_present(kModel)) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
        auto loaded = PocketsphinxRecognizer::load(kModel);
        ASSERT_TRUE(loaded) << loaded.error();
        recognizer_ = *loaded;
    }
    std::shared_ptr<PocketsphinxRecognizer> recognizer_;
};

TEST_F(RecognizerTest, HearsTheSpokenDigitsAsPartialsThenAFinalSegment) {
    auto results = recognise_fixture(*recognizer_);
    std::string finals;
    bool partial_seen = false;
    for (const auto& r : results) {
        EXPECT_FALSE(r.text.empty());
        if (r.partial) partial_seen = true;
        else finals += r.text + " ";
    }
    EXPECT_TRUE(partial_seen);
    int heard = 0;
    // Compares whole words, so "to" does not count as "two". Each heard word adds at most one, and
    // a digit heard twice adds two.
    for (const auto& w : words_of(finals)) heard += std::ranges::count(qv::testing::kDigitWords, w) > 0 ? 1 : 0;
    // The model hears the synthetic voice only roughly ("two" comes out as "to"): one digit
    // word proves the audio reached the decoder intact, garbage or silence gives none.
    EXPECT_GE(heard, 1) << finals;
    ASSERT_FALSE(results.empty());
    EXPECT_FALSE(results.back().partial) << "the last thing said about an utterance is its final text";
}

TEST_F(RecognizerTest, PauseEndsTheUtteranceBeforeFinish) {
    auto samples = qv::testing::wav_samples(qv::testing::kDigitsWav);
    ASSERT_FALSE(samples.empty()) << "unreadable fixture " << qv::testing::kDigitsWav;
    // All 32000 zero samples go in through feed, so a final seen in the loop below can only come
    // from the pause and not from finish.
    samples.insert(samples.end(), 2 * 16000, 0);
    auto stream = recognizer_->open();
    ASSERT_TRUE(stream);
    std::vector<RecognitionResult> before_finish;
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
        auto got = (*stream)->feed(std::span<const std::int16_t>(samples).subspan(at, std::min<std::size_t>(1600, samples.size() - at)));
        ASSERT_TRUE(got);
        before_finish.insert(before_finish.end(), got->begin(), got->end());
    }
    EXPECT_TRUE(std::ranges::any_of(before_finish, [](const auto& r) { return !r.partial; }))
        << "two seconds of silence close the utterance without waiting for the end of the stream";
    auto last = (*stream)->finish();
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->empty()) << "nothing was said after the pause";
}

TEST_F(RecognizerTest, SilenceSaysNothingAndDecodersAreReusedCleanly) {
    auto stream = recognizer_->open();
    ASSERT_TRUE(stream);
    std::vector<std::int16_t> silence(16000, 0);
    auto got = (*stream)->feed(silence);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());
    auto last = (*stream)->finish();
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->empty());
    // The arrow reaches the pointer held in the result, so this destroys the stream itself. It has
    // to happen before the next open for that decoder to be available again.
    stream->reset();  // back to the pool
    // A reused decoder starts from a clean utterance and hears the same words again.
    auto again = recognise_fixture(*recognizer_, 8000);
    // The second run starts with 8000 zero samples, half a second of silence, and must still reach
    // a final text.
    EXPECT_TRUE(std::ranges::any_of(again, [](const auto& r) { return !r.partial; }));
}

TEST(RecognizerLoad, RefusesAFolderWithoutTheModel) {
    auto loaded = PocketsphinxRecognizer::load(std::filesystem::temp_directory_path() / "no-such-model");
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find("no pocketsphinx model"), std::string::npos);
}

}  // namespace
