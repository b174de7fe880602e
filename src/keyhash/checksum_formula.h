// The version-check formula sent by the server, e.g. "A=3845581634 B=880823580 C=1363937103 4 A=A-S B=B-C
// C=C-A A=A-B".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::keyhash {

// Register indexes: A, B, C, and S (the file DWORD being hashed, read-only).
enum Register : std::uint8_t { RegA = 0, RegB = 1, RegC = 2, RegS = 3 };
enum class Operator : std::uint8_t { Add, Sub, Xor, Mul, Div };

struct Operation {
    std::uint8_t dest;  // RegA..RegC
    std::uint8_t left;  // RegA..RegS
    Operator op;
    std::uint8_t right;  // RegA..RegS
};

struct ChecksumFormula {
    std::array<std::uint32_t, 3> initial{};  // A, B, C as given, before the archive's seed
    std::vector<Operation> operations;
};

// More operations than any server sends; bounds the work per file DWORD.
inline constexpr std::size_t kMaxFormulaOperations = 64;

// Initial values may come in any order but each exactly once; at least one operation; the bare
// operation count is ignored. Empty for anything else. The text ends at its first zero byte.
[[nodiscard]] std::optional<ChecksumFormula> parseChecksumFormula(std::string_view text);

}  // namespace quarvel::keyhash
