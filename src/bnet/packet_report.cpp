/*
 * Formats the two reports the parsers emit and writes each to both the chat console and the debug
 * log. The packet's bytes go through HexDump unless the packet is a logon packet; in that case a
 * fixed placeholder line takes its place.
 */
#include "bnet/packet_report.h"

#include <cstdio>
#include <string>

#include "bnet/hex_dump.h"
#include "core/colors.h"

namespace quarvel {

namespace {

constexpr std::string_view kNotShown = "(logon packet not shown)";

// Upper-case hex with no padding or prefix: 0x0A gives "A". Two digits plus the terminator fit the
// buffer.
std::string hexId(uint8_t id) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%X", id);
    return buf;
}

}  // namespace

bool isSecretBncsPacket(uint8_t id) {
    return id == 0x3A || id == 0x3D || id == 0x51 || id == 0x52 || id == 0x53 || id == 0x54;
}

void reportPacketError(Console& console, long number, std::string_view description, std::string_view packet,
                       bool secret) {
    const std::string text = "Error #" + std::to_string(number) + ": " + std::string(description) + "\r\n";
    console.AddChat(text, colors::Orange);
    console.LogDebug(text);
    // Here the caller decides secrecy, while reportUnknownBncs decides it from the id.
    console.LogDebug(secret ? std::string(kNotShown) : HexDump(packet));
}

void reportUnknownBncs(Console& console, uint8_t id, std::string_view packet) {
    const std::string line = "BNET: Unknown packet ID:" + hexId(id);
    const std::string dump = isSecretBncsPacket(id) ? std::string(kNotShown) : HexDump(packet);
    console.LogDebug(line);
    console.LogDebug(dump);
    console.AddChat(line, colors::Orange);
    console.AddChat(dump, colors::Yellow);
}

}  // namespace quarvel
