/*
 * Runs one dictation connection as a loop between the socket's executor and the worker strand.
 * read_next() takes one message, on_audio() posts its samples to the worker, and deliver() comes
 * back to the socket side, sends the results and starts the next read. An end message, the audio
 * cap or an error leaves the loop with a done frame and a close, while a malformed message closes
 * at once. Pending handlers hold a shared pointer to the session, so it and its slot last until
 * the final one has finished.
 */
#include "speech/transcribe_session.h"

#include <nlohmann/json.hpp>

#include "util/log.h"
#include "util/json_read.h"

namespace qv::speech {
namespace websocket = http::beast::websocket;

// What only the worker touches: the recogniser's stream, opened on first use.
struct TranscribeSession::Recognition {
    std::shared_ptr<const SpeechRecognizer> recognizer;
    std::unique_ptr<RecognitionStream> stream;

    // The returned pointer stays owned by this struct. A failed open leaves stream empty and
    // passes the error on.
    Result<RecognitionStream*> ready() {
        if (!stream) {
            auto opened = recognizer->open();
            if (!opened) return Error{opened.error()};
            stream = std::move(opened.value());
        }
        return stream.get();
    }
};

namespace {

std::string result_frame(const RecognitionResult& result) {
    return nlohmann::json{{"type", "result"}, {"text", result.text}, {"partial", result.partial}}.dump();
}
std::string error_frame(std::string_view message) { return nlohmann::json{{"type", "error"}, {"message", message}}.dump(); }
const std::string kDoneFrame = R"({"type":"done"})";

}  // namespace

// queue_ refers to ws_, so ws_ must stay declared before it in the class.
TranscribeSession::TranscribeSession(http::beast::tcp_stream stream,
                                     std::shared_ptr<const SpeechRecognizer> recognizer,
                                     std::unique_ptr<StreamSlots::Slot> slot,
                                     http::asio::any_io_executor worker, StreamLimits limits)
    : ws_(std::move(stream)),
      recognition_(std::make_shared<Recognition>(Recognition{std::move(recognizer), nullptr})),
      slot_(std::move(slot)),
      worker_(std::move(worker)),
      limits_(limits),
      queue_(ws_, *this) {}

void TranscribeSession::run(http::Request request, std::string refusal) {
    // The TCP stream's own deadline is switched off because the WebSocket layer's timeouts take
    // over; both together would interfere.
    http::beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(http::beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& res) { res.set(http::bhttp::field::server, "quorvane"); }));
    // Beast fails a longer message itself, with close code 1009.
    ws_.read_message_max(limits_.max_frame_bytes);
    ws_.async_accept(request, [self = shared_from_this(), refusal = std::move(refusal)](http::beast::error_code ec) {
        if (ec) return;
        if (!refusal.empty()) {
            // This path never calls read_next(): the error, the done frame and the close are
            // queued in that order.
            self->ending_ = true;
            self->send(error_frame(refusal));
            self->send(kDoneFrame);
            self->close(websocket::close_code::normal, "");
            return;
        }
        self->read_next();
    });
}

void TranscribeSession::read_next() {
    ws_.async_read(buffer_, [self = shared_from_this()](http::beast::error_code ec, std::size_t) {
        if (ec) return;  // the peer left, or Beast already failed the connection (too big, bad frame)
        // The message is copied out before consume() invalidates its memory. The buffer must be
        // emptied, since async_read appends and the next message would otherwise start with this
        // one's bytes.
        auto data = self->buffer_.data();
        std::string bytes(static_cast<const char*>(data.data()), data.size());
        self->buffer_.consume(self->buffer_.size());
        // Once the session is ending, a late message is dropped and no further read is started.
        if (self->queue_.closing() || self->ending_) return;
        if (self->ws_.got_text()) {
            self->on_text(bytes);
        } else {
            self->on_audio(std::move(bytes));
        }
    });
}

void TranscribeSession::on_audio(std::string bytes) {
    if (bytes.size() % 2 != 0) {
        close(websocket::close_code::protocol_error, "Audio frames hold whole 16-bit samples");
        return;
    }
    // Samples past the cap are cut off. With the default cap of 9,600,000 and 9,599,000 already
    // seen, room is 1,000, so a frame of 2,048 samples keeps its first 1,000 and ends the stream.
    // samples_seen_ never exceeds the cap, so the subtraction cannot wrap.
    std::uint64_t room = limits_.max_audio_samples - samples_seen_;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() / 2, room)));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        auto low = static_cast<unsigned char>(bytes[2 * i]);
        auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        // Samples arrive low byte first: 0x34 0x12 becomes 0x1234 (4660), and 0xFF 0xFF becomes
        // -1. Without the unsigned casts above, a low byte of 0x80 or more would sign-extend over
        // the high byte.
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8U)));
    }
    samples_seen_ += samples.size();
    const bool at_cap = samples_seen_ >= limits_.max_audio_samples;
    if (at_cap) ending_ = true;
    // The job uses its captured copies and recognition, and leaves samples_seen_ and ending_ to
    // the socket side, which needs no lock for them.
    http::asio::post(worker_, [self = shared_from_this(), recognition = recognition_, samples = std::move(samples), at_cap] {
        std::vector<RecognitionResult> results;
        std::string error;
        auto stream = recognition->ready();
        if (!stream) {
            error = stream.error();
        } else if (auto fed = (*stream)->feed(samples); !fed) {
            error = fed.error();
        } else {
            results = std::move(fed.value());
            if (at_cap) {
                // At the cap the stream is finished in the same job, without waiting for the
                // client's end message. Results from feed() come first and are still delivered if
                // finish() fails.
                auto rest = (*stream)->finish();
                if (rest) results.insert(results.end(), rest->begin(), rest->end());
                else error = rest.error();
            }
        }
        // Hops back to the socket's executor, where writes and the next read belong; mutable lets
        // the captured results be moved on.
        http::asio::post(self->ws_.get_executor(), [self, results = std::move(results), error = std::move(error), at_cap]() mutable {
            self->deliver(std::move(results), std::move(error), at_cap);
        });
    });
}

// Text that is not JSON, not an object or of another type closes the connection without finishing
// recognition.
void TranscribeSession::on_text(std::string_view text) {
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object() || text_member(message, "type") != "end") {
        close(websocket::close_code::protocol_error, "Only {\"type\":\"end\"} is expected as text");
        return;
    }
    finish();
}

// Passes last as true, so the client gets its done frame and the close even when there are no
// results.
void TranscribeSession::finish() {
    ending_ = true;
    http::asio::post(worker_, [self = shared_from_this(), recognition = recognition_] {
        std::vector<RecognitionResult> results;
        std::string error;
        // A stream that never received audio has nothing to finish (and opens no decoder).
        if (recognition->stream) {
            auto rest = recognition->stream->finish();
            if (rest) results = std::move(rest.value());
            else error = rest.error();
        }
        http::asio::post(self->ws_.get_executor(), [self, results = std::move(results), error = std::move(error)]() mutable {
            self->deliver(std::move(results), std::move(error), true);
        });
    });
}

// Sends in a fixed order: results, then an error, then done and the close. Only a call with no
// error and last false reads on, so each audio frame must end up here or the loop stalls.
void TranscribeSession::deliver(std::vector<RecognitionResult> results, std::string error, bool last) {
    if (queue_.closing()) return;
    for (const auto& result : results) {
        if (!result.text.empty()) send(result_frame(result));
    }
    if (!error.empty()) {
        // The decoder cannot be trusted after a failure: report it once and end the stream.
        log::warn("speech.recognition_failed", {{"error", error}});
        // The client gets a general message; the engine's own error text goes to the log.
        send(error_frame("Recognition failed"));
        last = true;
    }
    if (last) {
        send(kDoneFrame);
        close(websocket::close_code::normal, "");
        return;
    }
    read_next();
}

void TranscribeSession::send(std::string text) {
    queue_.push(std::move(text));
}

void TranscribeSession::close(websocket::close_code code, std::string_view reason) {
    queue_.close(code, reason);
}

// dispatch() moves the work to the socket's executor, so a caller on another thread never touches
// the socket itself, and the captured pointer keeps the session alive until it has run.
void TranscribeSession::shutdown() {
    http::asio::dispatch(ws_.get_executor(), [self = shared_from_this()] {
        // The socket may be mid-read or mid-close; a close frame now could collide with either,
        // so the connection is simply dropped and every pending operation ends with an error.
        self->queue_.abandon();
        http::beast::get_lowest_layer(self->ws_).close();
    });
}

}  // namespace qv::speech
