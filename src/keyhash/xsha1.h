// The broken SHA-1 of the old logon: little-endian words, swapped rotate, no padding.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "keyhash/bytes.h"

namespace quarvel::keyhash {

// Hashes `data` block by block; a final partial block is zero-filled, an empty input processes no block.
[[nodiscard]] Digest xsha1(std::span<const std::uint8_t> data);

// Standard SHA-1 (OpenSSL).
[[nodiscard]] Digest sha1(std::span<const std::uint8_t> data);

inline std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace quarvel::keyhash
