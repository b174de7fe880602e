// Byte strings in tests: written as hex, shown with non-printables as \xNN when a comparison fails.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::test {

// "FF 00 04 00" -> the four bytes; blanks between pairs are optional. A malformed literal fails the test.
[[nodiscard]] std::string hexBytes(std::string_view hex);

// Printable ASCII as itself, everything else (and the backslash) as \xNN: "\xFF\x00\x04\x00".
[[nodiscard]] std::string printableBytes(std::string_view bytes);

// Wraps a byte string for EXPECT_EQ so both sides print readably.
struct Bytes {
    std::string value;

    Bytes() = default;
    Bytes(std::string bytes) : value(std::move(bytes)) {}  // NOLINT(google-explicit-constructor)
    Bytes(std::string_view bytes) : value(bytes) {}        // NOLINT(google-explicit-constructor)
    Bytes(const char* bytes) : value(bytes) {}             // NOLINT(google-explicit-constructor)

    friend bool operator==(const Bytes&, const Bytes&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Bytes& bytes) {
        return out << '"' << printableBytes(bytes.value) << '"';
    }
};

void PrintTo(const Bytes& bytes, std::ostream* out);

// For comparing a list of sent packets: EXPECT_EQ(asBytes(transport.sent()), (std::vector<Bytes>{...})).
[[nodiscard]] std::vector<Bytes> asBytes(const std::vector<std::string>& list);

}  // namespace quarvel::test
