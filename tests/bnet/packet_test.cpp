/*
 * Tests the Packet reader: signed little-endian number reads, a cursor that walks the fields in
 * order, and short reads that would cross the end of the data. In the default mode a short read
 * yields 0 or an empty string and leaves the cursor where it was. After
 * SetRaiseOverflowErrors(true) the same reads throw PacketOverflowError carrying EOPError.
 * shortReads supplies one list of edge cases that both modes run, so each case is checked in both.
 */
#include "bnet/packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fakes/bytes.h"

namespace quarvel {
namespace {

using test::hexBytes;

// The low byte comes first, so "00 80" gives 0x8000, which as a signed WORD is -32768. GetByte is
// not signed, so FF reads as 255.
TEST(PacketTest, NumbersAreLittleEndianAndSigned) {
    struct Case {
        const char* bytes;
        std::function<int64_t(Packet&)> read;
        int64_t value;
    };
    auto byte = [](Packet& p) { return p.GetByte(); };
    auto word = [](Packet& p) { return p.GetWORD(); };
    auto dword = [](Packet& p) { return p.GetDWORD(); };
    const Case cases[] = {
        {"FF", byte, 255},
        {"7F", byte, 127},
        {"FF FF", word, -1},
        {"00 80", word, -32768},
        {"FF 7F", word, 32767},
        {"34 12", word, 0x1234},
        {"00 01 00 00", dword, 256},
        {"FF FF FF FF", dword, -1},
        {"00 00 00 80", dword, INT32_MIN},
        {"78 56 34 12", dword, 0x12345678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Packet p(hexBytes(c.bytes));
        EXPECT_EQ(c.read(p), c.value);
        // Each packet holds exactly the bytes of its number, so the cursor must end at LenData.
        EXPECT_EQ(p.Position(), p.LenData());
    }
}

// FF 0F len | DWORD event | BYTE flags | "name\0" | 4-byte code | "\0" (empty text)
TEST(PacketTest, ReadsWalkTheFieldsInOrder) {
    Packet p(hexBytes("FF 0F 12 00 05 00 00 00 10 6E 61 6D 65 00 52 41 54 53 00"));
    EXPECT_EQ(p.LenData(), 19u);
    // Skip steps over the four header bytes without checking the length word.
    p.Skip(4);
    EXPECT_EQ(p.GetDWORD(), 5);
    EXPECT_EQ(p.GetByte(), 0x10);
    EXPECT_EQ(p.GetString(), "name");
    EXPECT_EQ(p.GetFixedString(4), "RATS");
    // 4 header bytes + 4 for the DWORD + 1 byte + 5 for "name" and its zero + 4 for the code gives
    // 18. The fixed string takes no terminator.
    EXPECT_EQ(p.Position(), 18u);
    // The last byte is a lone zero: an empty string is still a complete read and moves the cursor
    // past that byte.
    EXPECT_EQ(p.GetString(), "");
    EXPECT_EQ(p.Position(), 19u);
    EXPECT_EQ(p.GetFixedString(0), "");
    // GetData returns the whole buffer, header included, whatever the cursor.
    EXPECT_EQ(p.GetData(), hexBytes("FF 0F 12 00 05 00 00 00 10 6E 61 6D 65 00 52 41 54 53 00"));
}

struct ShortRead {
    const char* name;
    std::string data;
    std::size_t start;
    std::function<void(Packet&)> read;  // expects the "nothing" result itself
};

// The start is applied with Skip. A start of 5 on two bytes leaves the cursor beyond the end, and
// the size_t maximum count must be refused rather than let the end position wrap round.
std::vector<ShortRead> shortReads() {
    return {
        {"byte of an empty packet", "", 0, [](Packet& p) { EXPECT_EQ(p.GetByte(), 0); }},
        {"word with one byte left", hexBytes("01 02"), 1, [](Packet& p) { EXPECT_EQ(p.GetWORD(), 0); }},
        {"dword with three bytes left", hexBytes("01 02 03"), 0,
         [](Packet& p) { EXPECT_EQ(p.GetDWORD(), 0); }},
        {"string without a zero byte", "abc", 0, [](Packet& p) { EXPECT_EQ(p.GetString(), ""); }},
        {"string at the very end", hexBytes("61 00"), 2, [](Packet& p) { EXPECT_EQ(p.GetString(), ""); }},
        {"fixed string longer than the rest", "abc", 1,
         [](Packet& p) { EXPECT_EQ(p.GetFixedString(3), ""); }},
        {"fixed string of an absurd count", "abc", 0,
         [](Packet& p) { EXPECT_EQ(p.GetFixedString(std::numeric_limits<std::size_t>::max()), ""); }},
        {"byte after a skip past the end", "ab", 5, [](Packet& p) { EXPECT_EQ(p.GetByte(), 0); }},
    };
}

TEST(PacketTest, ReadPastTheEndFindsNothingAndKeepsTheCursor) {
    for (const ShortRead& c : shortReads()) {
        SCOPED_TRACE(c.name);
        Packet p(c.data);
        p.Skip(c.start);
        c.read(p);
        // The cursor is unchanged, so a caller can try another read at the same place.
        EXPECT_EQ(p.Position(), c.start);
    }
}

TEST(PacketTest, ReadPastTheEndThrowsWhenAsked) {
    for (const ShortRead& c : shortReads()) {
        SCOPED_TRACE(c.name);
        Packet p(c.data);
        p.SetRaiseOverflowErrors(true);
        // Skip sits outside the try, so the case starting at 5 of 2 bytes also requires that Skip
        // itself does not throw in this mode.
        p.Skip(c.start);
        try {
            c.read(p);
            ADD_FAILURE() << "no error raised";
        } catch (const PacketOverflowError& e) {
            EXPECT_EQ(e.number(), Packet::EOPError());
            EXPECT_EQ(e.description(), "Trying to read past end of packet.");
        }
    }
    // Read as signed 32 bits this pattern is -2147220303, the number in the connection's
    // read-past-end error text.
    EXPECT_EQ(Packet::EOPError(), static_cast<int32_t>(0x800404B1u));
    EXPECT_FALSE(Packet().RaiseOverflowErrors());
}

TEST(PacketTest, StringArrayReadsCountStrings) {
    Packet p(hexBytes("61 00 00 62 63 00 64 00"));
    EXPECT_EQ(p.GetStringArray(0), std::vector<std::string>{});
    EXPECT_EQ(p.GetStringArray(3), (std::vector<std::string>{"a", "", "bc"}));
    // The three strings take 2 + 1 + 3 bytes.
    EXPECT_EQ(p.Position(), 6u);
    // A count from a hostile packet ends with the data, not after four billion empty strings.
    EXPECT_EQ(p.GetStringArray(0xFFFFFFFFu), std::vector<std::string>{"d"});

    Packet strict(hexBytes("61 00 62"));
    strict.SetRaiseOverflowErrors(true);
    EXPECT_THROW(strict.GetStringArray(2), PacketOverflowError);
    // The throw comes on the unterminated "b". The first string, read before it, stays consumed.
    EXPECT_EQ(strict.Position(), 2u);
}

TEST(PacketTest, SkipNeverWrapsTheCursorBackIntoTheData) {
    Packet p("abcdef");
    // SIZE_MAX plus 3 would wrap to 2 in size_t if the cursor were added without a bound, so every
    // read below must still find nothing.
    p.Skip(std::numeric_limits<std::size_t>::max());
    p.Skip(3);
    EXPECT_EQ(p.GetByte(), 0);
    EXPECT_EQ(p.GetString(), "");
    EXPECT_EQ(p.GetFixedString(1), "");
    EXPECT_EQ(p.GetFixedString(0), "");
}

}  // namespace
}  // namespace quarvel
