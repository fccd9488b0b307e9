#include "ws/write_queue.h"

#include <utility>

namespace qv::ws {

namespace {
// A close frame's reason must fit in its 125-byte payload next to the two-byte code.
constexpr std::size_t kMaxCloseReason = 120;
}  // namespace

WriteQueue::WriteQueue(WriteText write, SendClose send_close, std::size_t max_bytes,
                       std::function<void()> on_overflow)
    : write_(std::move(write)),
      send_close_(std::move(send_close)),
      max_bytes_(max_bytes),
      on_overflow_(std::move(on_overflow)) {}

bool WriteQueue::reserve(std::size_t bytes) {
    if (overflowed_.load()) {
        return false;
    }
    if (bytes_.fetch_add(bytes) + bytes > max_bytes_) {
        bytes_ -= bytes;
        // Only the first overflow tells the owner: it closes once, however many producers race.
        if (!overflowed_.exchange(true) && on_overflow_) {
            on_overflow_();
        }
        return false;
    }
    return true;
}

void WriteQueue::release(std::size_t bytes) {
    bytes_ -= bytes;
}

void WriteQueue::push(std::string frame) {
    if (closing_) {
        return;
    }
    bytes_ += frame.size();
    frames_.push_back(std::move(frame));
    if (!writing_) {
        write_next();
    }
}

void WriteQueue::drop_unsent() {
    while (frames_.size() > (writing_ ? 1U : 0U)) {
        bytes_ -= frames_.back().size();
        frames_.pop_back();
    }
}

void WriteQueue::close(boost::beast::websocket::close_code code, std::string_view reason) {
    if (closing_) {
        return;
    }
    closing_ = true;
    pending_close_ =
        boost::beast::websocket::close_reason(code, std::string(reason.substr(0, kMaxCloseReason)));
    if (!writing_) {
        write_next();
    }
}

void WriteQueue::abandon() {
    closing_ = true;
    // The frame in flight stays until its write completes: the write still reads it.
    drop_unsent();
    pending_close_.reset();
}

void WriteQueue::write_next() {
    if (frames_.empty()) {
        writing_ = false;
        if (pending_close_) {
            auto why = *pending_close_;
            pending_close_.reset();
            send_close_(why);
        }
        return;
    }
    writing_ = true;
    write_(frames_.front(), [this](boost::beast::error_code ec) { on_written(ec); });
}

void WriteQueue::on_written(boost::beast::error_code ec) {
    bytes_ -= frames_.front().size();
    frames_.pop_front();
    if (ec) {
        // The connection is broken: nothing more can reach the peer, a close frame included.
        writing_ = false;
        for (const auto& frame : frames_) {
            bytes_ -= frame.size();
        }
        frames_.clear();
        pending_close_.reset();
        return;
    }
    write_next();
}

}  // namespace qv::ws
