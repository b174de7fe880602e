/*
 * Keeps one PacketWriter as the pending body of a script's packet. Each Insert appends to that
 * body, and a send hands it to the BNCS or BNLS framing function together with the socket chosen
 * at construction. The two Transport references are held, not owned, so both sockets must outlive
 * the buffer.
 */
#include "bnet/packet_buffer.h"

#include <utility>

namespace quarvel {

PacketBuffer::PacketBuffer(Transport& bnet, Transport& bnls) : bnet_(bnet), bnls_(bnls) {}

void PacketBuffer::InsertByte(uint8_t value) { body_.byte(value); }

void PacketBuffer::InsertWORD(uint16_t value) { body_.word(value); }

void PacketBuffer::InsertDWORD(uint32_t value) { body_.dword(value); }

void PacketBuffer::InsertNTString(std::string_view text) { body_.ntString(text); }

void PacketBuffer::InsertNonNTString(std::string_view bytes) { body_.bytes(bytes); }

void PacketBuffer::InsertNTStringArray(std::span<const std::string> texts) {
    for (const std::string& text : texts) body_.ntString(text);
}

void PacketBuffer::InsertNTStringArray(std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts) body_.ntString(text);
}

// Uses a temporary writer, so the pending body is untouched: MakeDWORD(1) gives 01 00 00 00.
std::string PacketBuffer::MakeWORD(uint16_t value) { return PacketWriter().word(value).body(); }

std::string PacketBuffer::MakeDWORD(uint32_t value) { return PacketWriter().dword(value).body(); }

void PacketBuffer::Clear() { body_ = {}; }

// std::exchange moves the body out and leaves an empty writer before the send runs, so the send's
// result cannot affect what remains.
SendResult PacketBuffer::SendBNCSPacket(uint8_t id) { return sendBNCS(bnet_, id, std::exchange(body_, {})); }

SendResult PacketBuffer::SendBNLSPacket(uint8_t id) { return sendBNLS(bnls_, id, std::exchange(body_, {})); }

}  // namespace quarvel
