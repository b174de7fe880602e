// CRC-32 (IEEE 802.3, as zlib) and the BNLS authorisation checksum built on it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quarvel::test {

[[nodiscard]] std::uint32_t crc32Ieee(std::span<const std::uint8_t> data);

// CRC-32 of the password followed by the server code as 8 upper-case hex digits.
[[nodiscard]] std::uint32_t bnlsChecksum(std::string_view password, std::uint32_t serverCode);

}  // namespace quarvel::test
