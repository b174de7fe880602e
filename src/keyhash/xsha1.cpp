#include "keyhash/xsha1.h"

#include <openssl/sha.h>

#include <algorithm>
#include <array>

namespace quarvel::keyhash {
namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void processBlock(std::array<std::uint32_t, 5>& h, const std::uint8_t* block) {
    std::array<std::uint32_t, 80> w;
    for (int t = 0; t < 16; ++t) w[t] = loadLe32(block + 4 * t);
    // The defining fault: rotl(1, x) instead of rotl(x, 1).
    for (int t = 16; t < 80; ++t) w[t] = 1u << ((w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16]) & 31);

    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t temp = rotl(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = temp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

}  // namespace

Digest xsha1(std::span<const std::uint8_t> data) {
    std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::size_t pos = 0;
    for (; pos + 64 <= data.size(); pos += 64) processBlock(h, data.data() + pos);
    if (pos < data.size()) {
        std::array<std::uint8_t, 64> last{};
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(pos), data.end(), last.begin());
        processBlock(h, last.data());
    }
    Digest out;
    for (int i = 0; i < 5; ++i) storeLe32(out.data() + 4 * i, h[i]);
    return out;
}

Digest sha1(std::span<const std::uint8_t> data) {
    Digest out;
    SHA1(data.data(), data.size(), out.data());
    return out;
}

}  // namespace quarvel::keyhash
