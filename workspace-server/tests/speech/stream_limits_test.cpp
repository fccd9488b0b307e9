// The stream's own rules with a scripted recogniser, so what is checked is the protocol and not
// what a model happens to hear.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "accounts/access_token.h"
#include "speech/stream_token.h"
#include "speech/transcribe_routes.h"
#include "support/loopback_server.h"
#include "support/ws_client.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;

// Says how many samples it has heard so far, and "total <n>" when finished; fails when a frame
// starts with the sample value 1.
class CountingRecognizer final : public qv::speech::SpeechRecognizer {
public:
    // Each call makes a fresh Stream, so the count starts at zero for every connection. The
    // pointer is turned into its base type first, which leaves one conversion for the Result to
    // do.
    qv::Result<std::unique_ptr<qv::speech::RecognitionStream>> open() const override {
        return std::unique_ptr<qv::speech::RecognitionStream>(std::make_unique<Stream>());
    }

private:
    class Stream final : public qv::speech::RecognitionStream {
    public:
        qv::Result<std::vector<qv::speech::RecognitionResult>> feed(std::span<const std::int16_t> samples) override {
            // The check comes before the count, so a failing frame adds nothing to heard_.
            if (!samples.empty() && samples[0] == 1) return qv::Error{"decoder broke"};
            heard_ += samples.size();
            // Reports the running total rather than the size of this frame, so a test can read
            // from the text how much audio got past the server's cap.
            return std::vector<qv::speech::RecognitionResult>{{"heard " + std::to_string(heard_), true}};
        }
        qv::Result<std::vector<qv::speech::RecognitionResult>> finish() override {
            // Mirrors a recogniser that heard nothing: no result at all, rather than a final with
            // empty text.
            if (heard_ == 0) return std::vector<qv::speech::RecognitionResult>{};
            return std::vector<qv::speech::RecognitionResult>{{"total " + std::to_string(heard_), false}};
        }

    private:
        std::size_t heard_ = 0;
    };
};

// Runs the server on loopback with only the transcribe routes behind it, backed by
// CountingRecognizer, so every expected frame can be worked out from sample counts.
class StreamLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto settings = qv::testing::loopback_settings();
        settings.public_web_url = "http://localhost:8080";
        qv::speech::StreamLimits limits;
        // Small enough for two frames to cross: 2000 samples are 125 ms at 16 kHz.
        limits.max_audio_samples = 2000;
        // The routes get the same key_ that open() signs with, otherwise every upgrade here would
        // be refused for its token.
        auto routes = std::make_shared<qv::speech::TranscribeRoutes>(key_, std::make_shared<CountingRecognizer>(), limits);
        qv::app::ApiBackends backends;
        backends.rest.push_back({std::string(qv::speech::kTranscribePrefix), routes, {}});
        auto ports = server_.start(std::make_unique<qv::app::Server>(settings, backends));
        ASSERT_TRUE(ports) << ports.error();
        port_ = ports->api;
    }

    std::unique_ptr<qv::testing::WsStream> open() {
        auto token = qv::speech::issue_stream_token(key_, "user-1", qv::accounts::unix_now());
        auto ws = qv::testing::ws_open(
            ioc_, port_,
            {"/api/transcribe/stream?token=" + token + "&language=en-US&sampleRate=16000"});
        // Binary messages carry audio and text messages carry control, so tests switch to text
        // mode before sending the end message.
        ws->binary(true);
        return ws;
    }
    static std::vector<json> read_to_close(websocket::stream<tcp::socket>& ws, websocket::close_code& code) {
        auto ending = qv::testing::read_to_close(ws);
        code = static_cast<websocket::close_code>(ending.close_code);
        std::vector<json> frames;
        for (const auto& frame : ending.frames)
            frames.push_back(json::parse(frame));
        return frames;
    }
    // Two zero bytes per sample, with `first` as the low byte of the first one: samples(800, 1) is
    // 1600 bytes whose first little-endian sample is 1, the value CountingRecognizer fails on. A
    // non-zero `first` needs a count of at least 1.
    static std::string samples(std::size_t count, char first = 0) {
        std::string bytes(count * 2, '\0');
        bytes[0] = first;
        return bytes;
    }

    std::string key_ = std::string(32, 's');
    asio::io_context ioc_;
    qv::testing::RunningServer server_;
    std::uint16_t port_ = 0;
};

json result(const std::string& text, bool partial) { return {{"type", "result"}, {"text", text}, {"partial", partial}}; }
const json kDone = {{"type", "done"}};

// The first frame brings the count to 1600 and the second is cut to 400, giving 2000. No end
// message is sent, so the final, the done frame and the normal close must all come from reaching
// the cap.
TEST_F(StreamLimitsTest, AudioPastTheCapIsNotHeardAndTheStreamEndsByItself) {
    auto ws = open();
    ws->write(asio::buffer(samples(1600)));
    ws->write(asio::buffer(samples(1600)));  // only 400 of these fit under the cap of 2000
    websocket::close_code code{};
    auto frames = read_to_close(*ws, code);
    EXPECT_EQ(frames, (std::vector<json>{result("heard 1600", true), result("heard 2000", true), result("total 2000", false), kDone}));
    EXPECT_EQ(code, websocket::close_code::normal);
}

TEST_F(StreamLimitsTest, EndFinishesWithTheLastFinalThenDone) {
    auto ws = open();
    ws->write(asio::buffer(samples(800)));
    // The mode holds for the messages written after it, so the audio above still went out as
    // binary.
    ws->text(true);
    ws->write(asio::buffer(std::string(R"({"type":"end"})")));
    websocket::close_code code{};
    auto frames = read_to_close(*ws, code);
    EXPECT_EQ(frames, (std::vector<json>{result("heard 800", true), result("total 800", false), kDone}));
    EXPECT_EQ(code, websocket::close_code::normal);
}

TEST_F(StreamLimitsTest, StreamsAndAnswers) {
    struct Case {
        std::string name;
        std::vector<std::string> binary;
        std::string text;
        std::vector<json> frames;
        websocket::close_code close;
    };
    // The error case sends no end message, so the server must finish by itself after the failure.
    // The protocol error case expects no frames, not even done, only the close code.
    const std::vector<Case> cases = {
        {"end without audio sends no empty result", {}, R"({"type":"end"})", {kDone}, websocket::close_code::normal},
        {"a recognition error is reported once, then done", {samples(800, 1)}, "", {json{{"type", "error"}, {"message", "Recognition failed"}}, kDone},
         websocket::close_code::normal},
        {"text other than end is a protocol error", {}, R"({"type":"start"})", {}, websocket::close_code::protocol_error},
    };
    for (const auto& c : cases) {
        auto ws = open();
        for (const auto& frame : c.binary) ws->write(asio::buffer(frame));
        // An empty text means that no text message is sent, not that an empty one is.
        if (!c.text.empty()) {
            ws->text(true);
            ws->write(asio::buffer(c.text));
        }
        websocket::close_code code{};
        EXPECT_EQ(read_to_close(*ws, code), c.frames) << c.name;
        EXPECT_EQ(code, c.close) << c.name;
    }
}

}  // namespace
