/*
 * Checks the text helpers against worked inputs. Number parsing is bounded and rounds, and it
 * refuses values out of range, trailing junk, empty input and a bare sign. Boolean parsing takes
 * true or false in any case, or any number. The other helpers read a leading decimal, parse 32-bit
 * hex, and convert Windows-1252 bytes to and from UTF-8 for display and lower-casing.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(Text, NumberConversions) {
    EXPECT_EQ(parseNumber("12", 0, 255), 12);
    EXPECT_EQ(parseNumber(" -7 ", -10, 10), -7);
    EXPECT_EQ(parseNumber("2.5", 0, 255), 2);  // halves to even
    EXPECT_EQ(parseNumber("3.5", 0, 255), 4);
    EXPECT_EQ(parseNumber("256", 0, 255), std::nullopt);
    // Twenty nines lie far outside the int32 bounds given, so the result is nullopt rather than a
    // wrapped value.
    EXPECT_EQ(parseNumber("99999999999999999999", INT32_MIN, INT32_MAX), std::nullopt);
    EXPECT_EQ(parseNumber("12abc", 0, 255), std::nullopt);
    EXPECT_EQ(parseNumber("", 0, 255), std::nullopt);
    EXPECT_EQ(parseNumber("-", 0, 255), std::nullopt);
    EXPECT_EQ(parseBoolean("TRUE"), true);
    EXPECT_EQ(parseBoolean("false"), false);
    EXPECT_EQ(parseBoolean("0"), false);
    EXPECT_EQ(parseBoolean("-1"), true);
    EXPECT_EQ(parseBoolean("yes"), std::nullopt);
    EXPECT_EQ(parseBoolean("0.4"), true);  // any number but 0, before rounding
    EXPECT_EQ(parseBoolean("0.0"), false);
    EXPECT_EQ(leadingDecimal("70abc"), 70);
    EXPECT_EQ(leadingDecimal("abc"), std::nullopt);
    EXPECT_EQ(leadingDecimal(" -45.5x"), -45.5);
    EXPECT_EQ(leadingDecimal("+"), std::nullopt);
    EXPECT_EQ(leadingDecimal(std::string(5000, '9')), 1e16);  // no infinity from a wall of digits
    EXPECT_EQ(parseNumber(std::string(40, '9'), 0, 255), std::nullopt);
    EXPECT_EQ(parseHex32("CF"), 207);
    // All 32 bits set reads back as -1, so the result is a signed 32-bit value.
    EXPECT_EQ(parseHex32("ffffffff"), -1);
    // Nine hex digits need more than 32 bits, so the value is refused.
    EXPECT_EQ(parseHex32("123456789"), std::nullopt);
    EXPECT_EQ(parseHex32("G1"), std::nullopt);
}

TEST(Text, DisplayAndTypedText) {
    EXPECT_EQ(toDisplayUtf8("caf\xC3\xA9"), "caf\xC3\xA9");          // valid UTF-8 stays
    EXPECT_EQ(toDisplayUtf8("caf\xE9"), "caf\xC3\xA9");              // Windows-1252
    EXPECT_EQ(toDisplayUtf8("\x80\xC1Q"), "\xE2\x82\xAC\xC3\x81Q");  // euro sign, colour prefix
    EXPECT_EQ(utf8ToCp1252("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"), "caf\xE9 \x80 ?");
    // Lower-casing also works on Windows-1252 bytes beyond ASCII, taking 0xC9 to 0xE9 and 0x8A to
    // 0x9A.
    EXPECT_EQ(toLower("ABC\xC9\x8A"), "abc\xE9\x9A");
    EXPECT_TRUE(equalsNoCase("Quarvel.INI", "quarvel.ini"));
}

}  // namespace
}  // namespace quarvel
