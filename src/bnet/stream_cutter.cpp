#include "bnet/stream_cutter.h"

#include <cstdint>
#include <utility>

namespace quarvel {

namespace {

constexpr std::size_t kHeaderSize = 4;

// FF, id, WORD total length (unsigned, header included), body
std::size_t lengthField(std::string_view header) {
    return static_cast<uint8_t>(header[2]) | (static_cast<std::size_t>(static_cast<uint8_t>(header[3])) << 8);
}

}  // namespace

BnetStreamCutter::BnetStreamCutter(PacketHandler onPacket) : onPacket_(std::move(onPacket)) {}

CutOutcome BnetStreamCutter::feed(std::string_view bytes) {
    if (cutting_) {
        arrived_.append(bytes);
        return CutOutcome::Ok;
    }
    buffer_.append(bytes);
    cutting_ = true;
    struct Done {
        BnetStreamCutter& self;
        ~Done() {
            self.settle();
            self.buffer_.erase(0, self.head_);
            self.head_ = 0;
            self.cutting_ = false;
        }
    } done{*this};
    return cut();
}

CutOutcome BnetStreamCutter::cut() {
    for (;;) {
        std::string_view unread = std::string_view(buffer_).substr(head_);
        if (unread.size() < kHeaderSize) break;
        std::size_t length = lengthField(unread);
        if (length < kHeaderSize) {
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
void BnetStreamCutter::settle() {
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

void BnetStreamCutter::reset() {
    arrived_.clear();
    if (cutting_) {
        resetRequested_ = true;
        return;
    }
    buffer_.clear();
    head_ = 0;
}

std::size_t BnetStreamCutter::buffered() const {
    std::size_t unread = resetRequested_ ? 0 : buffer_.size() - head_;
    return unread + arrived_.size();
}

}  // namespace quarvel
