/*
 * Computes a bitwise CRC-32 and, from it, a checksum over a password joined with a server code in
 * hex.
 */
#include "fakes/loopback/bnls_checksum.h"

#include <cstdio>
#include <string>

namespace quarvel::test {

std::uint32_t crc32Ieee(std::span<const std::uint8_t> data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t b : data) {
        crc ^= b;
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the reflected
        // polynomial is XORed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

std::uint32_t bnlsChecksum(std::string_view password, std::uint32_t serverCode) {
    char code[9];
    // Nine bytes hold eight digits and the terminator; serverCode 0x1A2B becomes "00001A2B".
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(serverCode));
    const std::string input = std::string(password) + code;
    return crc32Ieee({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
}

}  // namespace quarvel::test
