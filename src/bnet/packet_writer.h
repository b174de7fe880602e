// One outgoing packet built as a local value, and the finished BNCS or BNLS frame handed to a socket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports/transport.h"

namespace quarvel {

enum class SendResult {
    Sent,
    NotConnected,  // the socket was not connected; nothing went out
    TooLong,       // the body does not fit the 16-bit length field; nothing went out
};

class PacketWriter {
  public:
    PacketWriter& byte(uint8_t value);
    // Negative values go out as two's complement: -1 is FF FF.
    PacketWriter& word(uint16_t value);
    PacketWriter& dword(uint32_t value);
    PacketWriter& ntString(std::string_view text);
    PacketWriter& bytes(std::string_view raw);

    [[nodiscard]] const std::string& body() const { return body_; }

  private:
    std::string body_;
};

// FF, id, WORD total length, body; nullopt when the body does not fit.
[[nodiscard]] std::optional<std::string> bncsFrame(uint8_t id, std::string_view body);
// WORD total length, id, body; nullopt when the body does not fit.
[[nodiscard]] std::optional<std::string> bnlsFrame(uint8_t id, std::string_view body);

// Frames the body and sends it, only on a connected socket.
SendResult sendBNCS(Transport& socket, uint8_t id, std::string_view body);
SendResult sendBNLS(Transport& socket, uint8_t id, std::string_view body);
inline SendResult sendBNCS(Transport& socket, uint8_t id, const PacketWriter& p) {
    return sendBNCS(socket, id, p.body());
}
inline SendResult sendBNLS(Transport& socket, uint8_t id, const PacketWriter& p) {
    return sendBNLS(socket, id, p.body());
}

}  // namespace quarvel
