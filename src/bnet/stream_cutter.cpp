/*
 * Buffers socket bytes and hands each length-prefixed packet to the handler, even when the handler
 * feeds or resets again from inside its call. feed marks cutting_ and runs cut, which walks whole
 * packets from head_ and, after each handler call, has settle fold in bytes queued in arrived_ and
 * apply any reset the handler asked for. A guard at the end of feed settles once more, drops the
 * consumed prefix of buffer_ and clears cutting_.
 */
#include "bnet/stream_cutter.h"

#include <cstdint>
#include <utility>

namespace quarvel {

namespace {

// WORD total length, unsigned, header included
std::size_t lengthField(std::string_view header, std::size_t at) {
    // Low byte first: bytes 0x10 0x01 at the offset give 0x0110, that is 272.
    return static_cast<uint8_t>(header[at]) |
           (static_cast<std::size_t>(static_cast<uint8_t>(header[at + 1])) << 8);
}

}  // namespace

StreamFramer::StreamFramer(FrameFormat format, PacketHandler onPacket)
    : format_(format), onPacket_(std::move(onPacket)) {}

CutOutcome StreamFramer::feed(std::string_view bytes) {
    // A nested call only queues: appending to buffer_ now could reallocate it under the handler's
    // view.
    if (cutting_) {
        arrived_.append(bytes);
        return CutOutcome::Ok;
    }
    buffer_.append(bytes);
    cutting_ = true;
    struct Done {
        StreamFramer& self;
        // Runs on every exit from feed, including a throwing handler, so cutting_ never stays set
        // and handed-on bytes are not cut again.
        ~Done() {
            self.settle();
            self.buffer_.erase(0, self.head_);
            self.head_ = 0;
            self.cutting_ = false;
        }
    } done{*this};
    return cut();
}

CutOutcome StreamFramer::cut() {
    for (;;) {
        std::string_view unread = std::string_view(buffer_).substr(head_);
        if (unread.size() < format_.headerSize) break;
        std::size_t length = lengthField(unread, format_.lengthOffset);
        if (length < format_.headerSize) {
            // The reset waits for settle, so buffered() already reports nothing while the guard
            // has not yet run.
            resetRequested_ = true;
            arrived_.clear();
            return CutOutcome::Broken;
        }
        if (unread.size() < length) break;
        // Advance first so a handler that throws does not get the same packet again.
        head_ += length;
        onPacket_(unread.substr(0, length));
        settle();
    }
    return CutOutcome::Ok;
}

// Applies what the handler asked for while its view was alive.
void StreamFramer::settle() {
    if (resetRequested_) {
        buffer_.clear();
        head_ = 0;
        resetRequested_ = false;
    }
    if (!arrived_.empty()) {
        buffer_.append(arrived_);
        arrived_.clear();
    }
}

void StreamFramer::reset() {
    arrived_.clear();
    if (cutting_) {
        resetRequested_ = true;
        return;
    }
    buffer_.clear();
    head_ = 0;
}

std::size_t StreamFramer::buffered() const {
    std::size_t unread = resetRequested_ ? 0 : buffer_.size() - head_;
    return unread + arrived_.size();
}

}  // namespace quarvel
