// Dictation against the real server on loopback: credentials, refusals at the upgrade, and a
// recorded phrase streamed as a browser streams it.
#include <algorithm>

#include "speech/stream_token.h"
#include "speech/fixture_audio.h"
#include "support/live_server.h"

namespace {

using qv::testing::Browser;

// Sent as the Origin of every request here unless a case passes its own.
constexpr std::string_view kWebOrigin = "http://localhost:8080";

struct Reply {
    unsigned status = 0;
    json body;
};

// What a stream said before the server closed it.
struct Transcript {
    std::vector<json> frames;
    // Stays none until the read loop ends, and also when the connection drops without a close
    // frame.
    websocket::close_code close = websocket::close_code::none;
};

// Adds plain HTTP and WebSocket helpers to the live server fixture, which supplies the port, the
// signing key and signed-in people. A typical test signs someone in, trades the session for a
// stream token with token_for, opens the stream with that token in its query, and reads until the
// server closes.
class TranscribeServerTest : public qv::testing::LiveServerTest {
protected:
    // Sends one request on a new connection. A null browser, or one without cookies, asks as a
    // signed-out visitor.
    Reply get(const std::string& target, const Browser* browser) {
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::string_body> req{bhttp::verb::get, target, 11};
        req.set(bhttp::field::host, "localhost");
        req.set(bhttp::field::origin, kWebOrigin);
        if (browser && !browser->cookies.empty()) req.set(bhttp::field::cookie, browser->header());
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        // With exceptions turned off, a body that is not JSON becomes a discarded value, so tests
        // that look only at the status still work.
        return {res.result_int(), json::parse(res.body(), nullptr, false)};
    }

    std::string token_for(const Browser& browser) {
        auto reply = get("/api/transcribe/token", &browser);
        EXPECT_EQ(reply.status, 200U);
        // A reply without the field gives an empty token, which then shows up as a refused stream
        // in the calling test.
        return reply.body.value("sessionToken", "");
    }

    // The values go into the query as they are, without escaping, so they must already be fit for
    // a URL. The defaults make a request the server accepts, and each refusal case changes one
    // part of it.
    static std::string stream_target(const std::string& token, const std::string& language = "en-US", const std::string& rate = "16000") {
        return "/api/transcribe/stream?token=" + token + "&language=" + language + "&sampleRate=" + rate;
    }

    // The status a browser's upgrade request gets: 101 when the socket would open, else the
    // refusal. (Beast's client handshake does not hand back a declined answer, so this one is
    // spelled out.)
    unsigned upgrade_status(const std::string& target, std::string_view origin = kWebOrigin) {
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::empty_body> req{bhttp::verb::get, target, 11};
        req.set(bhttp::field::host, "localhost");
        req.set(bhttp::field::origin, origin);
        req.set(bhttp::field::connection, "Upgrade");
        req.set(bhttp::field::upgrade, "websocket");
        req.set(bhttp::field::sec_websocket_version, "13");
        // Only the status of the answer is read, so the accept value the server derives from this
        // key is never compared.
        req.set(bhttp::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response_parser<bhttp::string_body> parser;
        parser.skip(true);  // a 101 has no body to wait for
        beast::error_code ec;
        bhttp::read_header(stream, buffer, parser, ec);
        // 0 means that no answer could be read. It equals no status a test expects, so a dropped
        // connection fails the comparison.
        return ec ? 0U : parser.get().result_int();
    }

    // Opens a stream; `status` is 101 when upgraded (null and the refusal's status otherwise).
    std::unique_ptr<websocket::stream<tcp::socket>> open(const std::string& target, unsigned& status) {
        auto ws = std::make_unique<websocket::stream<tcp::socket>>(ioc_);
        ws->next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        // The client handshake sets no Origin by itself, so it is added here to make the request
        // look like one from the web page.
        ws->set_option(websocket::stream_base::decorator([](websocket::request_type& req) { req.set(bhttp::field::origin, kWebOrigin); }));
        beast::error_code ec;
        ws->handshake("localhost", target, ec);
        if (!ec) {
            status = 101;
            return ws;
        }
        // The failed handshake gives only an error, so the same target is asked again over a
        // second connection to learn the status. A refused open therefore reaches the server
        // twice.
        status = upgrade_status(target);
        return nullptr;
    }

    // Reads until the server ends the stream, so the caller must first have sent whatever makes it
    // end, or this blocks.
    static Transcript read_to_close(websocket::stream<tcp::socket>& ws) {
        Transcript out;
        for (;;) {
            // A new buffer for each message, because read appends and the next parse would
            // otherwise see two messages joined.
            beast::flat_buffer buffer;
            beast::error_code ec;
            ws.read(buffer, ec);
            if (ec) {
                out.close = static_cast<websocket::close_code>(ws.reason().code);
                return out;
            }
            out.frames.push_back(json::parse(beast::buffers_to_string(buffer.data())));
        }
    }

    // 3200 bytes are 1600 samples, or 100 ms at 16 kHz. A caller's own frame size should be even,
    // so that no sample is split between frames. The last frame is simply shorter, since substr
    // stops at the end, and frames go out without waiting for real time to pass.
    static void send_audio(websocket::stream<tcp::socket>& ws, const std::string& bytes, std::size_t frame_bytes = 3200) {
        ws.binary(true);
        for (std::size_t at = 0; at < bytes.size(); at += frame_bytes) ws.write(asio::buffer(bytes.substr(at, frame_bytes)));
    }
    static void send_end(websocket::stream<tcp::socket>& ws) {
        ws.text(true);
        ws.write(asio::buffer(std::string(R"({"type":"end"})")));
    }
};

TEST_F(TranscribeServerTest, TokenNeedsASessionAndNamesTheLocalStream) {
    EXPECT_EQ(get("/api/transcribe/token", nullptr).status, 401U);

    auto ann = person("ann@example.com");
    auto reply = get("/api/transcribe/token", &ann);
    ASSERT_EQ(reply.status, 200U);
    EXPECT_EQ(reply.body["accessKeyId"], "local");
    EXPECT_EQ(reply.body["secretAccessKey"], "");
    EXPECT_EQ(reply.body["region"], "local");
    EXPECT_EQ(reply.body["provider"], "local");
    EXPECT_EQ(reply.body["endpoint"], "/api/transcribe/stream");
    // Checks the token with the server's own key, which proves both that it verifies and that it
    // names the person who asked, the identity the stream limit is counted on.
    auto checked = qv::speech::check_stream_token(key_, reply.body["sessionToken"].get<std::string>(), qv::accounts::unix_now());
    EXPECT_EQ(checked.check, qv::speech::StreamTokenCheck::valid);
    EXPECT_EQ(checked.user_id, id_of(ann));

    // A copy of the access cookie kept past signing out gets nothing.
    auto kept = ann;
    ASSERT_EQ(gql(&ann, "mutation{logout}").error(), "");
    // The cookie is still sent, so this 401 comes from the ended session and not from a missing
    // credential.
    EXPECT_EQ(get("/api/transcribe/token", &kept).status, 401U);
}

TEST_F(TranscribeServerTest, StreamIsRefusedAtTheUpgrade) {
    auto ann = person("ann@example.com");
    const auto token = token_for(ann);
    const auto now = qv::accounts::unix_now();
    struct Case {
        std::string name;
        std::string target;
        std::string origin;
        unsigned status;
    };
    // Each row spoils one thing and leaves the rest good, so the status points at a single check.
    // The expired token is issued one second more than its lifetime ago, and the other key's token
    // is fresh and well formed but signed with a different key.
    const std::vector<Case> cases = {
        {"no token", "/api/transcribe/stream?language=en-US&sampleRate=16000", std::string(kWebOrigin), 401},
        {"forged token", stream_target(token.substr(0, token.size() - 2) + "xx"), std::string(kWebOrigin), 401},
        {"expired token", stream_target(qv::speech::issue_stream_token(key_, id_of(ann), now - qv::speech::kStreamTokenSeconds - 1)),
         std::string(kWebOrigin), 401},
        {"another key's token", stream_target(qv::speech::issue_stream_token(std::string(32, 'k'), id_of(ann), now)), std::string(kWebOrigin), 401},
        {"the session's own access token", stream_target(ann.cookies["access-token"]), std::string(kWebOrigin), 401},
        {"unknown language", stream_target(token, "xx-XX"), std::string(kWebOrigin), 400},
        {"other sample rate", stream_target(token, "en-US", "8000"), std::string(kWebOrigin), 400},
        {"foreign origin", stream_target(token), "http://evil.example", 403},
    };
    for (const auto& c : cases) EXPECT_EQ(upgrade_status(c.target, c.origin), c.status) << c.name;
    // Runs last as the control: it shows that the refusals above were not caused by the token
    // itself, and that the refused attempts did not use it up.
    EXPECT_EQ(upgrade_status(stream_target(token)), 101U) << "the same token with good parameters opens";
}

TEST_F(TranscribeServerTest, RecordedPhraseStreamedInFramesYieldsResultsThenDone) {
    auto ann = person("ann@example.com");
    unsigned status = 0;
    // Streams with "auto" as the language, which the offline recogniser must accept as well as
    // en-US.
    auto ws = open(stream_target(token_for(ann), "auto"), status);
    ASSERT_NE(ws, nullptr) << status;
    auto audio = qv::testing::wav_pcm_bytes(qv::testing::kDigitsWav);
    ASSERT_FALSE(audio.empty());
    send_audio(*ws, audio);  // 100 ms per frame
    // The audio and the end message are all written before anything is read, so the results wait
    // in the connection until read_to_close collects them.
    send_end(*ws);
    auto transcript = read_to_close(*ws);

    ASSERT_FALSE(transcript.frames.empty());
    EXPECT_EQ(transcript.frames.back(), json({{"type", "done"}}));
    EXPECT_EQ(transcript.close, websocket::close_code::normal);
    std::string finals;
    // Leaves out the last frame, already checked to be done. Every frame before it has to be a
    // result, so an error frame fails the test here.
    for (std::size_t i = 0; i + 1 < transcript.frames.size(); ++i) {
        const auto& frame = transcript.frames[i];
        ASSERT_EQ(frame["type"], "result") << frame.dump();
        EXPECT_FALSE(frame["text"].get<std::string>().empty());
        if (!frame["partial"].get<bool>()) finals += frame["text"].get<std::string>() + " ";
    }
    // Looks for a digit word anywhere in the joined finals, also inside a longer word, which is
    // looser than the whole-word count in the recogniser test.
    EXPECT_TRUE(std::ranges::any_of(qv::testing::kDigitWords, [&](const std::string& w) { return finals.find(w) != std::string::npos; }))
        << finals;
}

// An unsupported but known language passes the upgrade and is reported inside the stream, where a
// browser can read the message. Neither audio nor an end message is sent, so the server closes
// without waiting for the client.
TEST_F(TranscribeServerTest, LanguageTheServerCannotRecogniseGivesOneErrorThenDone) {
    auto ann = person("ann@example.com");
    unsigned status = 0;
    auto ws = open(stream_target(token_for(ann), "fr-FR"), status);
    ASSERT_NE(ws, nullptr) << "a known language is accepted at the upgrade";
    auto transcript = read_to_close(*ws);
    ASSERT_EQ(transcript.frames.size(), 2U);
    EXPECT_EQ(transcript.frames[0], json({{"type", "error"}, {"message", "Language not available offline: fr-FR"}}));
    EXPECT_EQ(transcript.frames[1], json({{"type", "done"}}));
    EXPECT_EQ(transcript.close, websocket::close_code::normal);
}

TEST_F(TranscribeServerTest, EachUserHasAtMostTwoStreamsAtOnce) {
    auto ann = person("ann@example.com");
    auto bob = person("bob@example.com");
    unsigned status = 0;
    auto first = open(stream_target(token_for(ann)), status);
    auto second = open(stream_target(token_for(ann)), status);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Every attempt uses a newly issued token, so the limit is shown to follow the user and not
    // the token. The first two streams must stay in scope, since dropping one would free its
    // place.
    EXPECT_EQ(open(stream_target(token_for(ann)), status), nullptr);
    EXPECT_EQ(status, 429U);
    // The returned stream is a temporary and is destroyed at the end of this statement.
    EXPECT_NE(open(stream_target(token_for(bob)), status), nullptr) << "the cap is per user";

    // A finished stream gives its place back.
    send_end(*first);
    EXPECT_EQ(read_to_close(*first).close, websocket::close_code::normal);
    std::unique_ptr<websocket::stream<tcp::socket>> third;
    // The place may be given back slightly after the client sees the close, so this retries with
    // 10 ms pauses, up to 500 times, about five seconds of waiting. The second stream stays open,
    // so the place that comes free is the first one's.
    for (int attempt = 0; attempt < 500 && !third; ++attempt) {
        third = open(stream_target(token_for(ann)), status);
        if (!third) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(third, nullptr) << status;
}

TEST_F(TranscribeServerTest, MalformedAudioFramesCloseTheStream) {
    auto ann = person("ann@example.com");
    struct Case {
        std::string name;
        std::string frame;
        websocket::close_code close;
    };
    // Each frame breaks one rule only: 3201 bytes is far below the size limit but not a whole
    // number of 16-bit samples, while 65538 bytes is even but two over 65536.
    const std::vector<Case> cases = {
        {"odd byte count", std::string(3201, '\0'), websocket::close_code::protocol_error},
        {"over 64 KiB", std::string(64 * 1024 + 2, '\0'), websocket::close_code::too_big},
    };
    for (const auto& c : cases) {
        unsigned status = 0;
        auto ws = open(stream_target(token_for(ann)), status);
        ASSERT_NE(ws, nullptr) << c.name;
        ws->binary(true);
        beast::error_code ignored;  // the server may close before the whole frame is written
        ws->write(asio::buffer(c.frame), ignored);
        // The close code is read here even when the write failed, because the verdict is in the
        // server's close frame and not in the write error.
        auto transcript = read_to_close(*ws);
        EXPECT_EQ(transcript.close, c.close) << c.name;
    }
}

// Keeps all the helpers and changes one setting, so the same requests meet a server that has no
// recogniser.
class SpeechOffTest : public TranscribeServerTest {
protected:
    void configure(qv::Settings& settings) override { settings.speech_recognizer = "none"; }
};

TEST_F(SpeechOffTest, TokenAndStreamAnswerUnavailable) {
    auto ann = person("ann@example.com");
    EXPECT_EQ(get("/api/transcribe/token", &ann).status, 503U);
    EXPECT_EQ(get("/api/transcribe/token", nullptr).status, 401U) << "without a session the answer is still 401";
    unsigned status = 0;
    // Issued directly with the key, because the token route answers 503 here. The token is valid,
    // so the 503 on the stream comes from the missing recogniser and not from the credentials.
    auto token = qv::speech::issue_stream_token(key_, id_of(ann), qv::accounts::unix_now());
    EXPECT_EQ(open(stream_target(token), status), nullptr);
    EXPECT_EQ(status, 503U);
}

}  // namespace
