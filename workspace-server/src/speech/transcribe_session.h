#pragma once
// One transcription stream over a Beast WebSocket: binary frames of 16 kHz 16-bit PCM in, JSON
// text frames out ({"type":"result"|"error"|"done"}), ended by the client's {"type":"end"}.
//
// Ownership: held by shared_ptr (its pending socket operations, the recognition job in flight,
// and the routes' weak list, through which a stopping server waits for it).
// Threading: socket work runs on the connection's strand; recognition runs on `worker`, a strand
// of a pool that is not an I/O thread, so a slow decoder never stalls other connections. The
// next frame is read only after the previous one was recognised: a client that sends faster
// than recognition is held back by TCP instead of filling memory.

#include <boost/beast/websocket.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "http/http_types.h"
#include "speech/recognizer.h"
#include "speech/stream_slots.h"
#include "ws/write_queue.h"

namespace qv::speech {

struct StreamLimits {
    std::size_t max_frame_bytes = 64 * 1024;
    std::uint64_t max_audio_samples = 10ULL * 60 * kSampleRate;
};

class TranscribeSession : public std::enable_shared_from_this<TranscribeSession> {
public:
    TranscribeSession(http::beast::tcp_stream stream, std::shared_ptr<const SpeechRecognizer> recognizer,
                      std::unique_ptr<StreamSlots::Slot> slot, http::asio::any_io_executor worker, StreamLimits limits);

    // Completes the handshake. With a non-empty `refusal` the stream answers one error with it
    // and then done; otherwise it recognises until the client ends.
    void run(http::Request request, std::string refusal);
    // Thread-safe: drops the connection (server shutdown).
    void shutdown();

private:
    struct Recognition;

    void read_next();
    void on_audio(std::string bytes);
    void on_text(std::string_view text);
    void finish();
    void deliver(std::vector<RecognitionResult> results, std::string error, bool last);
    void send(std::string text);
    void close(http::beast::websocket::close_code code, std::string_view reason);

    http::beast::websocket::stream<http::beast::tcp_stream> ws_;
    std::shared_ptr<Recognition> recognition_;
    std::unique_ptr<StreamSlots::Slot> slot_;
    http::asio::any_io_executor worker_;
    StreamLimits limits_;
    http::beast::flat_buffer buffer_;
    ws::WriteQueue queue_;
    std::uint64_t samples_seen_ = 0;
    bool ending_ = false;
};

}  // namespace qv::speech
