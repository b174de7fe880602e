// Byte-text helpers: Battle.net text is 8-bit (Windows-1252); these keep conversions and comparisons in one
// place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

// Text for display: valid UTF-8 stays as it is, anything else is read as Windows-1252. Returns UTF-8.
[[nodiscard]] std::string toDisplayUtf8(std::string_view bytes);
// Every byte as its Windows-1252 character (the five unassigned bytes as the C1 controls of the same value),
// in UTF-8: utf8ToCp1252 gives the same bytes back.
[[nodiscard]] std::string cp1252ToUtf8(std::string_view bytes);
// Typed UTF-8 text to Windows-1252; characters the code page lacks become "?".
[[nodiscard]] std::string utf8ToCp1252(std::string_view utf8);
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// Windows-1252 lower case, byte by byte (A-Z and the accented capitals).
[[nodiscard]] char lowerCp1252(char c);
[[nodiscard]] std::string toLower(std::string_view text);
[[nodiscard]] bool equalsNoCase(std::string_view a, std::string_view b);

[[nodiscard]] std::string_view trim(std::string_view text);  // blanks and tabs
// Editors that save UTF-8 may put a byte-order mark first; it is no part of the text.
[[nodiscard]] std::string_view withoutByteOrderMark(std::string_view bytes);

// Number conversions as the settings files use them: optional sign, digits, optional fraction rounded
// half to even. Empty text, other characters, or a value outside [min, max] give nullopt.
[[nodiscard]] std::optional<int64_t> parseNumber(std::string_view text, int64_t min, int64_t max);
// The number at the start of a text, as command words are read: what follows it is ignored ("70abc" gives
// 70, "1.7x" gives 1.7). nullopt when the text does not start with a number; leadingNumber also when the
// rounded value lies outside [min, max]. A wall of digits reads as 1e16, out of every range.
[[nodiscard]] std::optional<double> leadingDecimal(std::string_view text);
[[nodiscard]] std::optional<int64_t> leadingNumber(std::string_view text, int64_t min, int64_t max);
// "True"/"False" in any case, or a number (0 is False).
[[nodiscard]] std::optional<bool> parseBoolean(std::string_view text);
// Up to 8 hexadecimal digits, as a 32-bit two's complement value.
[[nodiscard]] std::optional<int32_t> parseHex32(std::string_view text);

[[nodiscard]] inline const char* booleanText(bool value) { return value ? "True" : "False"; }

}  // namespace quarvel
