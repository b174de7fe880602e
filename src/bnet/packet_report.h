// How the parsers report a packet they could not use, on the console and in the debug log. Packets that
// carry password proofs or key hashes are never dumped.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/console.h"

namespace quarvel {

// The BNCS logon packets (0x3A, 0x3D, 0x51 to 0x54).
[[nodiscard]] bool isSecretBncsPacket(uint8_t id);

// "Error #<number>: <description>" in orange, and the same with the packet's dump in the debug log.
void reportPacketError(Console& console, long number, std::string_view description, std::string_view packet,
                       bool secret);
// "BNET: Unknown packet ID:<id>" in orange with the dump in yellow, both also in the debug log.
void reportUnknownBncs(Console& console, uint8_t id, std::string_view packet);

}  // namespace quarvel
