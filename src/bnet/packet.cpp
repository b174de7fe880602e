/*
 * Reads little-endian integers, zero-terminated strings and fixed runs of bytes from its own copy
 * of a packet body by moving a cursor. Fixed-size reads go through take, which checks the bytes
 * left; on a shortfall it calls overflow and returns nothing, so the cursor stays where it was.
 * Strings go through nextString, which searches for the zero byte. overflow throws only when the
 * packet is strict or RaiseOverflowErrors is on; otherwise the reads give 0 or empty.
 */
#include "bnet/packet.h"

#include <limits>

namespace quarvel {

namespace {

// Folds the bytes from last to first, so the first byte is the least significant: bytes 34 12 give
// 0x1234. An empty view gives 0.
uint32_t littleEndian(std::string_view bytes) {
    uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return value;
}

}  // namespace

// Returns 0 when Skip or SetPosition put the cursor past the end, where the subtraction would
// otherwise wrap.
std::size_t Packet::remaining() const { return position_ < data_.size() ? data_.size() - position_ : 0; }

void Packet::overflow() const {
    if (raiseOverflowErrors_ || strict_) throw PacketOverflowError();
}

std::string_view Packet::take(std::size_t count) {
    if (count > remaining()) {
        overflow();
        return {};
    }
    if (count == 0) return {};  // the cursor may stand past the end after a Skip
    std::string_view bytes = std::string_view(data_).substr(position_, count);
    position_ += count;
    return bytes;
}

uint8_t Packet::GetByte() {
    std::string_view bytes = take(1);
    return bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
}

// The narrowing cast keeps the bit pattern, so FF FF reads as -1.
int16_t Packet::GetWORD() { return static_cast<int16_t>(littleEndian(take(2))); }

int32_t Packet::GetDWORD() { return static_cast<int32_t>(littleEndian(take(4))); }

std::optional<std::string> Packet::nextString() {
    // A string without its terminator counts as absent, and the cursor does not move.
    std::size_t end = remaining() == 0 ? std::string::npos : data_.find('\0', position_);
    if (end == std::string::npos) return std::nullopt;
    std::string text = data_.substr(position_, end - position_);
    // Moves past the zero byte as well, so the next read starts after it.
    position_ = end + 1;
    return text;
}

std::string Packet::GetString() {
    std::optional<std::string> text = nextString();
    if (!text) overflow();
    // When overflow does not throw, the caller gets an empty string.
    return text.value_or(std::string());
}

std::string Packet::GetFixedString(std::size_t count) { return std::string(take(count)); }

std::vector<std::string> Packet::GetStringArray(std::size_t count) {
    std::vector<std::string> texts;
    // Strings read before a missing one stay in the returned list.
    while (texts.size() < count) {
        std::optional<std::string> text = nextString();
        if (!text) {
            overflow();
            break;
        }
        texts.push_back(std::move(*text));
    }
    return texts;
}

void Packet::Skip(std::size_t count) {
    if (strict_ && count > remaining()) overflow();
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    // Saturates instead of wrapping, so a huge count leaves the cursor past the end rather than
    // back near the start.
    position_ = count > kMax - position_ ? kMax : position_ + count;
}

}  // namespace quarvel
