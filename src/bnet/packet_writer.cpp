/*
 * Appends bytes, little-endian integers and zero-terminated strings to a body string. A BNCS or
 * BNLS header is then put in front, and its length word counts header and body together. Both
 * framings share frame, which refuses a total over 16 bits. Both sends share send, which checks
 * the socket before the frame, so a closed socket reports NotConnected even for an oversized body.
 */
#include "bnet/packet_writer.h"

#include <limits>

namespace quarvel {

namespace {

// 65535, the largest total the length word holds.
constexpr std::size_t kMaxLength = std::numeric_limits<uint16_t>::max();

void appendWord(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

std::optional<std::string> frame(std::string_view head, std::size_t lengthAt, std::string_view body) {
    // Subtracts from the limit rather than adding, so the check itself cannot overflow: a BNCS
    // body of 65531 bytes fits, one of 65532 does not.
    if (body.size() > kMaxLength - head.size()) return std::nullopt;
    std::string out(head);
    std::string length;
    appendWord(length, static_cast<uint16_t>(head.size() + body.size()));
    // Overwrites the header's two zero placeholder bytes with the total: a 10-byte BNCS body
    // writes 14 as 0E 00 at offset 2.
    out.replace(lengthAt, 2, length);
    out.append(body);
    return out;
}

SendResult send(Transport& socket, const std::optional<std::string>& framed) {
    if (socket.state() != SocketState::Connected) return SendResult::NotConnected;
    if (!framed) return SendResult::TooLong;
    socket.send(*framed);
    return SendResult::Sent;
}

}  // namespace

PacketWriter& PacketWriter::byte(uint8_t value) {
    body_.push_back(static_cast<char>(value));
    return *this;
}

PacketWriter& PacketWriter::word(uint16_t value) {
    appendWord(body_, value);
    return *this;
}

PacketWriter& PacketWriter::dword(uint32_t value) {
    // Low byte first: 0x12345678 goes out as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) body_.push_back(static_cast<char>((value >> shift) & 0xFF));
    return *this;
}

PacketWriter& PacketWriter::ntString(std::string_view text) {
    body_.append(text);
    body_.push_back('\0');
    return *this;
}

PacketWriter& PacketWriter::bytes(std::string_view raw) {
    body_.append(raw);
    return *this;
}

std::optional<std::string> bncsFrame(uint8_t id, std::string_view body) {
    const char head[] = {'\xFF', static_cast<char>(id), 0, 0};
    return frame(std::string_view(head, 4), 2, body);
}

std::optional<std::string> bnlsFrame(uint8_t id, std::string_view body) {
    // The BNLS length sits at offset 0, ahead of the id, unlike BNCS where it follows FF and the
    // id.
    const char head[] = {0, 0, static_cast<char>(id)};
    return frame(std::string_view(head, 3), 0, body);
}

SendResult sendBNCS(Transport& socket, uint8_t id, std::string_view body) {
    return send(socket, bncsFrame(id, body));
}

SendResult sendBNLS(Transport& socket, uint8_t id, std::string_view body) {
    return send(socket, bnlsFrame(id, body));
}

}  // namespace quarvel
