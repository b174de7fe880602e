/*
 * Converts between Windows-1252 bytes and UTF-8, compares Windows-1252 text without regard to
 * case, and reads numbers, booleans and hex digits. The conversions share kHighControls and
 * decodeUtf8: cp1252ToUtf8 widens each byte through the table, and utf8ToCp1252 decodes each
 * sequence and looks its code point back up, so bytes round-trip unchanged. The number readers
 * share scanDecimal. parseNumber requires it to consume the whole trimmed text, while
 * leadingNumber only requires it to read something. Both then round through roundedInto.
 */
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quarvel {
namespace {

// Unicode code points of Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr uint16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up already equal their code points. Only 0x80..0x9F go through
// the table.
uint32_t cp1252ToCodePoint(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) {
        const uint16_t cp = kHighControls[c - 0x80];
        return cp ? cp : c;  // unassigned bytes map to the C1 control of the same value
    }
    return c;
}

// Encodes by range. For example, U+00E9 is below 0x800 and gives two bytes: 0xC0|(0xE9>>6) = 0xC3,
// then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at i; returns its length, 0 when invalid.
size_t decodeUtf8(std::string_view s, size_t i, uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, so the loop below never reads
    // past it.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The per-length minimum refuses overlong forms: C0 80 decodes to 0, which is below min 0x80.
    // UTF-16 surrogates and anything past U+10FFFF are refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        uint32_t cp;
        const size_t n = decodeUtf8(bytes, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Pure ASCII is valid UTF-8 and passes unchanged. A single stray 0xE9 makes the whole text
// invalid, and every byte is then read as Windows-1252.
std::string toDisplayUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    return cp1252ToUtf8(bytes);
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // A reserve only: each byte from 0x80 up grows to two or three bytes, so the output may exceed
    // it.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) appendUtf8(out, cp1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp;
        size_t n = decodeUtf8(utf8, i, cp);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        i += n;
        // A code point in 0x80..0x9F with no table entry is a C1 control that cp1252ToUtf8 made
        // from an unassigned byte. It goes back to that same byte, which keeps the round trip
        // exact.
        const bool unassigned = cp >= 0x80 && cp < 0xA0 && kHighControls[cp - 0x80] == 0;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || unassigned) {
            out += static_cast<char>(cp);
            continue;
        }
        // The table is searched for the code point. One found in no entry, such as U+4E2D, stays
        // '?'.
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kHighControls[k] == cp) mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

std::string_view withoutByteOrderMark(std::string_view bytes) {
    // substr(0, 3) of a shorter text is the whole text. Texts under three bytes therefore never
    // match the mark and come back unchanged.
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
}

char lowerCp1252(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    // 0xC0..0xDE are the accented capitals, and 0xD7 (the multiplication sign) has no lower case.
    // Adding 32 lands on 0xE0..0xFE.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
    // Adding 16 maps these three onto 0x9A, 0x9C and 0x9E.
    if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 16);  // Š Œ Ž
    if (u == 0x9F) return static_cast<char>(0xFF);                              // Ÿ
    return c;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerCp1252(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // lowerCp1252 maps one byte to one byte, so texts of different lengths can never be equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerCp1252(a[i]) != lowerCp1252(b[i])) return false;
    return true;
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

namespace {

struct ScannedDecimal {
    double value = 0;
    size_t length = 0;  // characters read; 0 when the text does not start with a number
};

// Optional sign, digits, optional fraction at the start of `text`.
ScannedDecimal scanDecimal(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    size_t digits = 0;
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        // The cap keeps a long run of digits finite. Twenty nines read as 1e16, which roundedInto
        // then refuses against any smaller max.
        value = std::min(value * 10 + (text[i] - '0'), 1e16);
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        // Each fraction digit adds digit times scale, and scale shrinks tenfold each step. "1.25"
        // gives 1 + 0.2 + 0.05.
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    // digits counts both parts, so ".5" reads as 0.5, while "-" or "." alone read as no number.
    if (digits == 0) return {};
    // The length includes the sign and the dot: "-1." gives value -1 with length 3.
    return {negative ? -value : value, i};
}

// Optional sign, digits, optional fraction; nothing else. nullopt for anything that is not such a number.
std::optional<double> parseDecimal(std::string_view text) {
    text = trim(text);
    const ScannedDecimal n = scanDecimal(text);
    // The text is trimmed first, so " 42 " passes. "42abc" fails because the scan reads 2
    // characters of 5.
    if (n.length == 0 || n.length != text.size()) return std::nullopt;
    return n.value;
}

std::optional<int64_t> roundedInto(double value, int64_t min, int64_t max) {
    // nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5 gives
    // 2 and 3.5 gives 4. The bounds check runs on the rounded value, so 9.4 fits max 9.
    const double rounded = std::nearbyint(value);
    if (rounded < static_cast<double>(min) || rounded > static_cast<double>(max)) return std::nullopt;
    return static_cast<int64_t>(rounded);
}

}  // namespace

std::optional<int64_t> parseNumber(std::string_view text, int64_t min, int64_t max) {
    const auto value = parseDecimal(text);
    if (!value) return std::nullopt;
    return roundedInto(*value, min, max);
}

std::optional<double> leadingDecimal(std::string_view text) {
    // Anything after the number is never looked at, so "70abc" gives 70.
    const ScannedDecimal n = scanDecimal(trim(text));
    if (n.length == 0) return std::nullopt;
    return n.value;
}

std::optional<int64_t> leadingNumber(std::string_view text, int64_t min, int64_t max) {
    const auto value = leadingDecimal(text);
    if (!value) return std::nullopt;
    return roundedInto(*value, min, max);
}

std::optional<bool> parseBoolean(std::string_view text) {
    text = trim(text);
    // The words are tested first, in any case. Anything else must be a complete number text, which
    // then becomes true unless it is zero.
    if (equalsNoCase(text, "true")) return true;
    if (equalsNoCase(text, "false")) return false;
    const auto n = parseDecimal(text);
    if (!n) return std::nullopt;
    return *n != 0;  // 0.4 is a number other than 0, so True
}

std::optional<int32_t> parseHex32(std::string_view text) {
    text = trim(text);
    // More than eight digits cannot fit 32 bits, so they are refused rather than truncated.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    // The bits are reinterpreted as signed: "FFFFFFFF" gives -1, and "7FFFFFFF" stays positive.
    return static_cast<int32_t>(v);
}

}  // namespace quarvel
