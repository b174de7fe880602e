#include "bnet/hex_dump.h"

#include <cstdint>

namespace quarvel {

namespace {

constexpr std::size_t kPerLine = 16;
constexpr char kDigits[] = "0123456789ABCDEF";

int hexDigits(std::size_t value) {
    int digits = 1;
    while (value >>= 4) ++digits;
    return digits;
}

void appendHex(std::string& out, std::size_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

// Tab, line feed and carriage return would break the layout; zero would end the text early.
char shown(uint8_t byte) {
    return byte == 0x00 || byte == 0x09 || byte == 0x0A || byte == 0x0D ? '.' : static_cast<char>(byte);
}

}  // namespace

std::string HexDump(std::string_view bytes) {
    std::string out;
    for (std::size_t start = 0; start < bytes.size(); start += kPerLine) {
        std::string_view line = bytes.substr(start, kPerLine);
        if (start > 0) out += "\r\n";
        // Four digits cover any packet; a longer dump widens the offset rather than wrap it.
        appendHex(out, start, start > 0xFFFF ? hexDigits(start) : 4);
        out += ":  ";
        for (std::size_t j = 0; j < kPerLine; ++j) {
            if (j < line.size()) {
                appendHex(out, static_cast<uint8_t>(line[j]), 2);
                out += ' ';
            } else {
                out += "   ";
            }
        }
        out += "  ";
        for (std::size_t j = 0; j < kPerLine; ++j)
            out += j < line.size() ? shown(static_cast<uint8_t>(line[j])) : '.';
    }
    return out;
}

}  // namespace quarvel
