// CD-key decoding (13-digit, 16- and 26-character keys) and the key hash sent in packet 0x51.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "keyhash/bytes.h"

namespace quarvel::keyhash {

enum class KeyFormat { Digits13, Chars16, Chars26 };

struct CdKey {
    KeyFormat format = KeyFormat::Digits13;
    std::uint32_t length = 0;  // characters after stripping: 13, 16 or 26
    bool valid = false;        // check digit / checksum / top byte passed; values are 0 otherwise
    std::uint32_t product = 0;
    std::uint32_t publicValue = 0;
    std::uint32_t privateValue = 0;               // 13- and 16-character keys
    std::array<std::uint8_t, 10> privateBytes{};  // 26-character keys, in hashing order

    CdKey() = default;
    CdKey(const CdKey&) = default;
    CdKey& operator=(const CdKey&) = default;
    ~CdKey();

    // Broken SHA-1 (13/16) or SHA-1 (26) over the tokens and the key's values; only meaningful when valid.
    [[nodiscard]] Digest hash(std::uint32_t clientToken, std::uint32_t serverToken) const;
};

// Ignores everything but letters and digits, and letter case. Empty when the rest is not a key of any
// format (wrong length, or a character outside the format's alphabet); a key that fails its own check
// decodes with valid == false.
[[nodiscard]] std::optional<CdKey> decodeCdKey(std::string_view text);

}  // namespace quarvel::keyhash
