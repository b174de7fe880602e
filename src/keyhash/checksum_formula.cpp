/*
 * Parses the server's formula text into three initial register values and a list of three-register
 * operations. parseChecksumFormula splits the text at spaces and classifies each token with
 * isDigits, registerOf and operatorOf. Any token that fits no known form makes the whole parse
 * return empty.
 */
#include "keyhash/checksum_formula.h"

namespace quarvel::keyhash {
namespace {

bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// At most 10 digits are accumulated in 64 bits, so overflow is caught: "4294967295" is accepted
// and "4294967296" is rejected. Leading zeros count toward the 10 digits.
std::optional<std::uint32_t> parseUint32(std::string_view s) {
    if (!isDigits(s) || s.size() > 10) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// allowS is false for destinations, so S can appear only as an operand.
std::optional<std::uint8_t> registerOf(char c, bool allowS) {
    switch (c) {
        case 'A':
            return RegA;
        case 'B':
            return RegB;
        case 'C':
            return RegC;
        case 'S':
            return allowS ? std::optional<std::uint8_t>(RegS) : std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<Operator> operatorOf(char c) {
    switch (c) {
        case '+':
            return Operator::Add;
        case '-':
            return Operator::Sub;
        case '^':
            return Operator::Xor;
        case '*':
            return Operator::Mul;
        case '/':
            return Operator::Div;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<ChecksumFormula> parseChecksumFormula(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    ChecksumFormula formula;
    std::array<bool, 3> seen{};

    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view token = text.substr(0, space);
        text = (space == std::string_view::npos) ? std::string_view() : text.substr(space + 1);
        // Consecutive spaces produce empty tokens, which are skipped.
        if (token.empty()) continue;

        if (isDigits(token)) continue;  // the operation count: informational only
        if (token.size() < 3 || token[1] != '=') return std::nullopt;
        const auto dest = registerOf(token[0], false);
        if (!dest) return std::nullopt;

        const std::string_view rest = token.substr(2);
        // "A=123" sets an initial value, and a second value for the same register fails the parse.
        // Otherwise the token must look like "A=A-S", with exactly three characters after the '='.
        if (isDigits(rest)) {
            const auto value = parseUint32(rest);
            if (!value || seen[*dest]) return std::nullopt;
            seen[*dest] = true;
            formula.initial[*dest] = *value;
            continue;
        }
        if (rest.size() != 3) return std::nullopt;
        const auto left = registerOf(rest[0], true);
        const auto op = operatorOf(rest[1]);
        const auto right = registerOf(rest[2], true);
        if (!left || !op || !right) return std::nullopt;
        // A 65th operation fails the whole parse rather than being dropped.
        if (formula.operations.size() == kMaxFormulaOperations) return std::nullopt;
        formula.operations.push_back({*dest, *left, *op, *right});
    }
    if (!seen[RegA] || !seen[RegB] || !seen[RegC] || formula.operations.empty()) return std::nullopt;
    return formula;
}

}  // namespace quarvel::keyhash
