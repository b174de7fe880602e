// The packet builder scripts use: inserts build the body of one outgoing packet, and a send hands it over
// with its BNCS or BNLS header. The connection itself builds its packets as PacketWriter values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "bnet/packet_writer.h"
#include "core/ports/transport.h"

namespace quarvel {

class PacketBuffer {
  public:
    PacketBuffer(Transport& bnet, Transport& bnls);

    void InsertByte(uint8_t value);
    // Negative values go out as two's complement: -1 is FF FF.
    void InsertWORD(uint16_t value);
    void InsertDWORD(uint32_t value);
    void InsertNTString(std::string_view text);
    void InsertNonNTString(std::string_view bytes);
    // Each text followed by a zero byte; no extra terminator after the last one.
    void InsertNTStringArray(std::span<const std::string> texts);
    void InsertNTStringArray(std::initializer_list<std::string_view> texts);

    [[nodiscard]] static std::string MakeWORD(uint16_t value);
    [[nodiscard]] static std::string MakeDWORD(uint32_t value);

    void Clear();
    [[nodiscard]] const std::string& pending() const { return body_.body(); }

    // Both sends leave the body empty, whether they sent or not: a body built while the socket was
    // closed must not end up in front of the first packet of the next connection.
    SendResult SendBNCSPacket(uint8_t id);
    SendResult SendBNLSPacket(uint8_t id);

  private:
    Transport& bnet_;
    Transport& bnls_;
    PacketWriter body_;
};

}  // namespace quarvel
