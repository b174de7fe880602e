/*
 * Implements the byte-string helpers declared in bytes.h. hexBytes turns pairs of hex digits into
 * bytes and lets a blank separate pairs. It reports a malformed literal with ADD_FAILURE, so the
 * test fails but keeps running, and returns the bytes decoded so far. printableBytes does the
 * reverse for failure messages, and PrintTo and operator<< route Bytes through it so gtest shows
 * both sides of a comparison the same way.
 */
#include "fakes/bytes.h"

#include <gtest/gtest.h>

namespace quarvel::test {

namespace {

// Value of one hex digit in either case, or -1 for any other character.
int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string hexBytes(std::string_view hex) {
    std::string bytes;
    // First digit of the pair being read, or -1 when no pair is open.
    int high = -1;
    for (char c : hex) {
        if (c == ' ') {
            // A blank inside a pair fails the test and drops the lone digit.
            if (high >= 0) ADD_FAILURE() << "hexBytes: half a byte before a blank in \"" << hex << '"';
            high = -1;
            continue;
        }
        int value = nibble(c);
        if (value < 0) {
            ADD_FAILURE() << "hexBytes: '" << c << "' is not a hex digit in \"" << hex << '"';
            return bytes;
        }
        if (high < 0) {
            high = value;
        } else {
            // For "4F", high is 4 and value is 15, so the byte is 0x4F.
            bytes.push_back(static_cast<char>(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0) ADD_FAILURE() << "hexBytes: odd number of digits in \"" << hex << '"';
    return bytes;
}

std::string printableBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        // A backslash is escaped too, so a "\x" in the output always starts an escape.
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(kDigits[byte >> 4]);
            out.push_back(kDigits[byte & 0xF]);
        }
    }
    return out;
}

// gtest calls this in place of dumping raw bytes, so Bytes print as the quoted, escaped form.
void PrintTo(const Bytes& bytes, std::ostream* out) { *out << bytes; }

std::vector<Bytes> asBytes(const std::vector<std::string>& list) { return {list.begin(), list.end()}; }

}  // namespace quarvel::test
