/*
 * Checks the text layout of HexDump. Each line holds 16 bytes: a four-digit hex offset, a colon
 * and two spaces, hex byte columns padded to a fixed width, then 16 characters. Short lines are
 * filled out with dots, and lines are joined by CR LF with nothing after the last one.
 */
#include "bnet/hex_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/bytes.h"

namespace quarvel {
namespace {

using test::Bytes;
using test::hexBytes;

TEST(HexDumpTest, Layout) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string dump;
    };
    // Widths follow from the full line: 7 offset characters plus 16 hex columns of "XX " less one,
    // plus three spaces, comes to 57. So "41 00 42" needs 42 spaces of padding, and the character
    // column is filled to 16 with dots.
    const Case cases[] = {
        {"no bytes", "", ""},
        {"three bytes with a zero", hexBytes("41 00 42"),
         "0000:  41 00 42" + std::string(42, ' ') + "A.B" + std::string(13, '.')},
        {"exactly one line", "0123456789ABCDEF",
         "0000:  30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46   0123456789ABCDEF"},
        {"seventeen bytes", "0123456789ABCDEF\xFF",
         "0000:  30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46   0123456789ABCDEF\r\n"
         "0010:  FF" +
             std::string(48, ' ') + "\xFF" + std::string(15, '.')},
        {"tab, line feed, carriage return and zero are dots; other bytes show as they are",
         hexBytes("09 0A 0D 00 01 20 7F C1"),
         "0000:  09 0A 0D 00 01 20 7F C1" + std::string(27, ' ') + "....\x01 \x7F\xC1" + std::string(8, '.')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bytes(HexDump(c.bytes)), Bytes(c.dump));
    }
}

// The character column lines up on every line, the last one included.
TEST(HexDumpTest, EveryLineHasTheSameWidth) {
    std::string bytes;
    // Forty bytes give two full lines and one of 8 bytes, so the last line is the one that needs
    // padding.
    for (int i = 0; i < 40; ++i) bytes.push_back(static_cast<char>(i * 7));
    std::string dump = HexDump(bytes);
    std::vector<std::string> lines;
    // When no CR LF is left, find returns npos and substr takes the rest of the dump, so the last
    // line is also collected.
    for (std::size_t start = 0;;) {
        std::size_t end = dump.find("\r\n", start);
        lines.push_back(dump.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 73u) << line;
    // The third line starts at byte 32, which is offset 0x20.
    EXPECT_EQ(lines[2].substr(0, 7), "0020:  ");
}

}  // namespace
}  // namespace quarvel
