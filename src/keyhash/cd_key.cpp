/*
 * Turns typed CD-key text into its product, public and private values, and hashes those values
 * together with the session tokens. decodeCdKey normalises the text, picks a format by exact
 * length and alphabet, and hands the key to decodeKey13, decodeKey16 or decodeKey26; each of these
 * sets valid only after the key's own check passes. The two older formats share unmask for their
 * last step. CdKey::hash lays the tokens and values out little-endian and hashes them with xsha1
 * or sha1, depending on the format. Intermediate strings holding key material are wiped with
 * OPENSSL_cleanse, and the destructor wipes the private values.
 */
#include "keyhash/cd_key.h"

#include <openssl/crypto.h>

#include <string>

#include "keyhash/cd_key_26.h"
#include "keyhash/xsha1.h"

namespace quarvel::keyhash {

namespace {

constexpr std::uint32_t kMaskSeed = 0x13AC9741;
constexpr std::array<int, 12> kPermutation13 = {6, 0, 2, 9, 3, 11, 1, 7, 5, 4, 10, 8};
constexpr std::array<int, 16> kPermutation16 = {5, 6, 0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 7, 8};
constexpr std::string_view kAlphabet16 = "246789BCDEFGHJKMNPRTVWXZ";
constexpr std::string_view kAlphabet26 = "246789BCDEFGHJKMNPRTVWXYZ";

// Shared last step of the two older formats: permute and unmask a string of digit characters.
template <std::size_t N>
std::string unmask(std::string_view in, const std::array<int, N>& permutation) {
    // Every position of out is written exactly once, because the loop runs over all N output
    // indexes. permutation[i] names the input position that feeds output index i. The loop walks
    // backwards because the mask bits in s are used three at a time, and the order decides which
    // bits land on which character.
    std::string out(N, '0');
    std::uint32_t s = kMaskSeed;
    for (int i = static_cast<int>(N) - 1; i >= 0; --i) {
        const char ch = in[permutation[i]];
        // Characters '0' to '7' are XORed with the next 3 mask bits. '8' and '9' have their low
        // bit flipped on odd indexes only, so '8' at index 3 becomes '9'. Letters pass through
        // unchanged.
        if (ch <= '7') {
            out[i] = static_cast<char>(ch ^ static_cast<char>(s & 7));
            s >>= 3;
        } else if (ch < 'A') {
            out[i] = static_cast<char>(ch ^ (i & 1));
        } else {
            out[i] = ch;
        }
    }
    return out;
}

// Digits map to 0 to 9 and letters from 10 upwards, so 'A' gives 10 and 'F' gives 15. There is no
// range check: callers pass only decimal or hex digit characters.
std::uint32_t digitValue(char c) { return static_cast<std::uint32_t>((c >= 'A') ? c - 'A' + 10 : c - '0'); }

// For example, "1F" in base 16 gives 1*16+15 = 31. The longest substrings parsed here, 7 decimal
// or 8 hex digits, fit in 32 bits.
std::uint32_t parseDigits(std::string_view s, std::uint32_t base) {
    std::uint32_t v = 0;
    for (char c : s) v = v * base + digitValue(c);
    return v;
}

bool allIn(std::string_view key, std::string_view alphabet) {
    for (char c : key) {
        if (alphabet.find(c) == std::string_view::npos) return false;
    }
    return true;
}

// The running value over the first 12 digits must match the 13th digit modulo 10. On a mismatch,
// out keeps valid == false and its zero values.
void decodeKey13(std::string_view key, CdKey& out) {
    std::uint32_t v = 3;
    for (int i = 0; i < 12; ++i) v += digitValue(key[i]) ^ (2 * v);
    if (v % 10 != digitValue(key[12])) return;

    // After unmasking, digits 0 to 1 hold the product, 2 to 8 the public value and 9 to 11 the
    // private value, all in decimal.
    std::string digits = unmask(std::string_view(key).substr(0, 12), kPermutation13);
    out.product = parseDigits(std::string_view(digits).substr(0, 2), 10);
    out.publicValue = parseDigits(std::string_view(digits).substr(2, 7), 10);
    out.privateValue = parseDigits(std::string_view(digits).substr(9, 3), 10);
    out.valid = true;
    OPENSSL_cleanse(digits.data(), digits.size());
}

void decodeKey16(std::string_view key, CdKey& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex(16, '0');
    std::uint32_t flags = 0;
    // Each character pair is read as a two-digit base-24 number from 0 to 575, using the
    // 24-character alphabet. Values 256 to 511 set bit k of flags and drop by 256. Anything still
    // 256 or above rejects the key: "ZZ" gives 575, then 319, and is rejected. Each resulting byte
    // becomes two hex digits.
    for (int k = 0; k < 8; ++k) {
        std::uint32_t n = 24 * static_cast<std::uint32_t>(kAlphabet16.find(key[2 * k])) +
                          static_cast<std::uint32_t>(kAlphabet16.find(key[2 * k + 1]));
        if (n >= 256) {
            n -= 256;
            flags |= 1u << k;
        }
        if (n >= 256) return;
        hex[2 * k] = kHex[n >> 4];
        hex[2 * k + 1] = kHex[n & 0xF];
    }
    // The low byte of this running sum over the 16 hex digits must equal the 8 flag bits collected
    // from the pairs.
    std::uint32_t r = 3;
    for (char c : hex) r += digitValue(c) ^ (2 * r);
    if ((r & 0xFF) != flags) return;

    std::string plain = unmask(hex, kPermutation16);
    // After unmasking, hex digits 0 to 1 hold the product, 2 to 7 the public value and 8 to 15 the
    // private value.
    out.product = parseDigits(std::string_view(plain).substr(0, 2), 16);
    out.publicValue = parseDigits(std::string_view(plain).substr(2, 6), 16);
    out.privateValue = parseDigits(std::string_view(plain).substr(8, 8), 16);
    out.valid = true;
    OPENSSL_cleanse(hex.data(), hex.size());
    OPENSSL_cleanse(plain.data(), plain.size());
}

}  // namespace

// Copies made with the defaulted copy operations hold their own values, and each copy wipes them
// when destroyed.
CdKey::~CdKey() {
    OPENSSL_cleanse(&privateValue, sizeof privateValue);
    OPENSSL_cleanse(privateBytes.data(), privateBytes.size());
}

// Lowercase letters are upper-cased and every other non-alphanumeric character, such as dashes or
// spaces, is dropped. A 27th kept character returns empty at once.
std::optional<CdKey> decodeCdKey(std::string_view text) {
    std::string key;
    key.reserve(26);
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            if (key.size() == 26) return std::nullopt;  // longer than any format
            key.push_back(c);
        }
    }

    CdKey out;
    out.length = static_cast<std::uint32_t>(key.size());
    bool decodable = false;
    if (key.size() == 13 && allIn(key, "0123456789")) {
        out.format = KeyFormat::Digits13;
        decodeKey13(key, out);
        decodable = true;
    } else if (key.size() == 16 && allIn(key, kAlphabet16)) {
        out.format = KeyFormat::Chars16;
        decodeKey16(key, out);
        decodable = true;
    } else if (key.size() == 26 && allIn(key, kAlphabet26)) {
        out.format = KeyFormat::Chars26;
        decodeKey26(key, out);
        decodable = true;
    }
    // The key copy is wiped before any later return; decodable carries the format decision past
    // the wipe.
    OPENSSL_cleanse(key.data(), key.size());
    if (!decodable) return std::nullopt;
    if (!out.valid) {
        // Keep nothing half-decoded from a key that failed its check.
        CdKey invalid;
        // The invalid result still reports format and length, so those describe the key that
        // failed.
        invalid.format = out.format;
        invalid.length = out.length;
        return invalid;
    }
    return out;
}

// For 26-character keys, 26 bytes are SHA-1 hashed: client token, server token, product and public
// value at offsets 0, 4, 8 and 12, then the 10 private bytes at offset 16. Other keys use 24 bytes
// for xsha1, with a zero word at offset 16 and privateValue at offset 20. Only the input buffer is
// wiped; the returned digest is not.
Digest CdKey::hash(std::uint32_t clientToken, std::uint32_t serverToken) const {
    if (format == KeyFormat::Chars26) {
        std::array<std::uint8_t, 26> input;
        storeLe32(input.data(), clientToken);
        storeLe32(input.data() + 4, serverToken);
        storeLe32(input.data() + 8, product);
        storeLe32(input.data() + 12, publicValue);
        std::copy(privateBytes.begin(), privateBytes.end(), input.begin() + 16);
        const Digest d = sha1(input);
        OPENSSL_cleanse(input.data(), input.size());
        return d;
    }
    std::array<std::uint8_t, 24> input;
    storeLe32(input.data(), clientToken);
    storeLe32(input.data() + 4, serverToken);
    storeLe32(input.data() + 8, product);
    storeLe32(input.data() + 12, publicValue);
    storeLe32(input.data() + 16, 0);
    storeLe32(input.data() + 20, privateValue);
    const Digest d = xsha1(input);
    OPENSSL_cleanse(input.data(), input.size());
    return d;
}

}  // namespace quarvel::keyhash
