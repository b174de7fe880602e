// Small helpers of the fake chat server: product codes and account-name comparison.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::test {

// "STAR" as the DWORD 0x53544152, which goes on the wire as the bytes "RATS".
inline std::uint32_t fourCc(std::string_view code) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v = v << 8 | static_cast<std::uint8_t>(i < code.size() ? code[i] : 0);
    }
    return v;
}

inline QByteArray fourCcBytes(std::string_view code) {
    QByteArray out;
    for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>(fourCc(code) >> shift & 0xFF));
    return out;
}

// Account names compare without regard to ASCII letter case.
inline bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace quarvel::test
