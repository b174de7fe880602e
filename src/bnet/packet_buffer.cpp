#include "bnet/packet_buffer.h"

#include <limits>

namespace quarvel {

namespace {

constexpr std::size_t kBncsHeader = 4;
constexpr std::size_t kBnlsHeader = 3;
constexpr std::size_t kMaxLength = std::numeric_limits<uint16_t>::max();

void appendWord(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void appendDword(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

PacketBuffer::PacketBuffer(Transport& bnet, Transport& bnls) : bnet_(bnet), bnls_(bnls) {}

void PacketBuffer::InsertByte(uint8_t value) { body_.push_back(static_cast<char>(value)); }

void PacketBuffer::InsertWORD(uint16_t value) { appendWord(body_, value); }

void PacketBuffer::InsertDWORD(uint32_t value) { appendDword(body_, value); }

void PacketBuffer::InsertNTString(std::string_view text) {
    body_.append(text);
    body_.push_back('\0');
}

void PacketBuffer::InsertNonNTString(std::string_view bytes) { body_.append(bytes); }

void PacketBuffer::InsertNTStringArray(std::span<const std::string> texts) {
    for (const std::string& text : texts) InsertNTString(text);
}

void PacketBuffer::InsertNTStringArray(std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts) InsertNTString(text);
}

std::string PacketBuffer::MakeWORD(uint16_t value) {
    std::string out;
    appendWord(out, value);
    return out;
}

std::string PacketBuffer::MakeDWORD(uint32_t value) {
    std::string out;
    appendDword(out, value);
    return out;
}

void PacketBuffer::Clear() { body_.clear(); }

// FF, id, WORD total length, body
SendResult PacketBuffer::SendBNCSPacket(uint8_t id) {
    return send(bnet_, kBncsHeader, [&](std::string& frame, uint16_t length) {
        frame.push_back('\xFF');
        frame.push_back(static_cast<char>(id));
        appendWord(frame, length);
    });
}

// WORD total length, id, body
SendResult PacketBuffer::SendBNLSPacket(uint8_t id) {
    return send(bnls_, kBnlsHeader, [&](std::string& frame, uint16_t length) {
        appendWord(frame, length);
        frame.push_back(static_cast<char>(id));
    });
}

SendResult PacketBuffer::send(Transport& socket, std::size_t headerSize,
                              const std::function<void(std::string&, uint16_t)>& writeHeader) {
    std::string body = std::move(body_);
    body_.clear();
    if (socket.state() != SocketState::Connected) return SendResult::NotConnected;
    if (body.size() > kMaxLength - headerSize) return SendResult::TooLong;
    std::string frame;
    frame.reserve(headerSize + body.size());
    writeHeader(frame, static_cast<uint16_t>(headerSize + body.size()));
    frame.append(body);
    socket.send(frame);
    return SendResult::Sent;
}

}  // namespace quarvel
