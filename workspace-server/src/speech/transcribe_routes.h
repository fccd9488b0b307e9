#pragma once
// Dictation without a cloud service:
//   GET /api/transcribe/token  -> credentials for one stream (the session comes from the
//                                 access-token cookie); 401 without a session, 503 when speech
//                                 recognition is switched off.
//   WebSocket /api/transcribe/stream?token=&language=&sampleRate=16000 -> see transcribe_session.h.
// A stream is refused at the upgrade, never accepted and then closed: 401 for a missing, forged
// or expired token, 400 for an unknown language or another sample rate, 429 past the per-user
// cap, 503 when recognition is off (a foreign Origin gets 403 from the API routes before this).
// Query strings carry the token and are never logged.
//
// Ownership: owns the recognition worker pool and weak references to its open streams.
// Threading: thread-safe; called from I/O threads.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "http/http_types.h"
#include "speech/recognizer.h"
#include "speech/stream_slots.h"
#include "speech/transcribe_session.h"
#include "storage/store.h"

namespace qv::speech {

inline constexpr std::string_view kTranscribePrefix = "/api/transcribe/";
inline constexpr std::string_view kTokenPath = "/api/transcribe/token";
inline constexpr std::string_view kStreamPath = "/api/transcribe/stream";
inline constexpr std::size_t kStreamsPerUser = 2;

class TranscribeRoutes final : public http::Handler {
public:
    // A null `recognizer` keeps the endpoints but answers 503 (speech switched off). With a
    // `store` (borrowed; it outlives the routes) the access token's session must still stand.
    TranscribeRoutes(std::string session_key, std::shared_ptr<const SpeechRecognizer> recognizer, StreamLimits limits = {},
                     storage::Store* store = nullptr);
    ~TranscribeRoutes() override;

    http::Response handle(http::Request& request) override;
    bool accept_upgrade(http::beast::tcp_stream& stream, http::Request& request) override;
    void stop() override;
    std::size_t open_connections() override;

private:
    void refuse(http::beast::tcp_stream& stream, const http::Request& request, http::bhttp::status status, std::string_view message);

    std::string session_key_;
    storage::Store* store_;
    std::shared_ptr<const SpeechRecognizer> recognizer_;
    StreamLimits limits_;
    std::shared_ptr<StreamSlots> slots_;
    std::unique_ptr<http::asio::thread_pool> workers_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<TranscribeSession>> sessions_;
};

}  // namespace qv::speech
