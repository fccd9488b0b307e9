#pragma once
// The outgoing text frames of one WebSocket connection: written in order, one write at a time
// (a WebSocket stream allows only one), then the close frame, which must not interleave with a
// data frame. An optional byte cap bounds what may wait, so a peer that reads too slowly is
// closed instead of filling memory.
//
// Ownership: a member of its session. The socket work is done through two functions (usually
// those the stream constructor builds); the handlers of the writes hold the session, and with it
// this queue, until they have called `done`.
// Threading: every member runs on the session's strand, except reserve() and release(), which
// may be called from any thread (the byte count is atomic) and call `on_overflow` on the
// caller's thread.

#include <atomic>
#include <boost/beast/websocket.hpp>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace qv::ws {

class WriteQueue {
  public:
    using Done = std::function<void(boost::beast::error_code)>;
    // Starts writing `frame` as text, and calls `done` when the write has finished. `frame` stays
    // valid until then.
    using WriteText = std::function<void(const std::string& frame, Done done)>;
    // Sends the close frame; nothing is written after it.
    using SendClose = std::function<void(const boost::beast::websocket::close_reason& why)>;

    static constexpr std::size_t kNoCap = std::numeric_limits<std::size_t>::max();

    WriteQueue(WriteText write, SendClose send_close, std::size_t max_bytes = kNoCap,
               std::function<void()> on_overflow = {});
    // Writes and closes on `ws`; each operation holds `owner` (held by shared_ptr, and owning
    // both `ws` and this queue) until it completes.
    template <class Stream, class Owner>
    WriteQueue(boost::beast::websocket::stream<Stream>& ws, Owner& owner,
               std::size_t max_bytes = kNoCap, std::function<void()> on_overflow = {})
        : WriteQueue(
              [&ws, &owner](const std::string& frame, Done done) {
                  ws.text(true);
                  ws.async_write(boost::asio::buffer(frame),
                                 [keep = owner.shared_from_this(), done = std::move(done)](
                                     boost::beast::error_code ec, std::size_t) { done(ec); });
              },
              [&ws, &owner](const boost::beast::websocket::close_reason& why) {
                  ws.async_close(why,
                                 [keep = owner.shared_from_this()](boost::beast::error_code) {});
              },
              max_bytes, std::move(on_overflow)) {}

    // Counts `bytes` of a frame on its way to push(), so the cap holds for frames produced on
    // other threads. False when they would pass the cap; the first refusal calls `on_overflow`
    // and every later call is refused too, since the connection is about to close.
    bool reserve(std::size_t bytes);
    // Gives back a reservation once its frame has been pushed (or will never be).
    void release(std::size_t bytes);

    // Queues a frame and starts writing it unless a write is in flight. Frames are never refused
    // by the cap here: the connection's own answers are small and must not be lost. Ignored
    // once closing.
    void push(std::string frame);
    // Forgets the frames not yet started; a frame in flight still finishes.
    void drop_unsent();
    // Sends the close frame after the frames already queued; later frames are ignored. Only the
    // first call counts.
    void close(boost::beast::websocket::close_code code, std::string_view reason);
    // Gives up without a close frame (the owner drops the connection itself).
    void abandon();

    [[nodiscard]] bool closing() const { return closing_; }

  private:
    void write_next();
    void on_written(boost::beast::error_code ec);

    WriteText write_;
    SendClose send_close_;
    std::size_t max_bytes_;
    std::function<void()> on_overflow_;
    std::deque<std::string> frames_;
    std::atomic<std::size_t> bytes_{0};
    std::atomic<bool> overflowed_{false};
    std::optional<boost::beast::websocket::close_reason> pending_close_;
    bool writing_ = false;
    bool closing_ = false;
};

}  // namespace qv::ws
