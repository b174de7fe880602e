// The client's side of the logon packets for the fakes' own tests, computed with the key hashing library and
// never by the fakes themselves.
#pragma once

#include <QByteArray>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyhash/keyhash_library.h"

namespace quarvel::test {

inline constexpr char kWar3Key[] = "922X947Y4EEHVHJ7DXFPW8X4NF";
inline constexpr char kW3xpKey[] = "G489ZV9YBGXJCJCYMD8E7NXMHV";
inline constexpr char kStarKey[] = "2642972311958";

inline QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

template <std::size_t N>
std::array<std::uint8_t, N> arrayOf(const QByteArray& bytes) {
    std::array<std::uint8_t, N> out{};
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), N), out.begin());
    return out;
}

#define QVERIFY_NO_FAULTS(server) \
    QVERIFY2((server).faults().isEmpty(), qPrintable((server).faults().join("; ")))

// 0x50; product in wire order ("RATS").
QByteArray authInfo(const char* product, std::uint32_t versionByte);

// The server's 0x50.
struct Challenge {
    std::uint32_t logonType = 0;
    std::uint32_t serverToken = 0;
    std::uint64_t fileTime = 0;
    std::string archive;
    std::string formula;
    QByteArray rest;  // the server signature of the NLS logon
};
Challenge readChallenge(const QByteArray& body);

// One 36-byte key block of 0x51; empty when the key does not hash.
QByteArray keyBlock(keyhash::KeyHashLibrary& lib, const char* key, std::uint32_t clientToken,
                    std::uint32_t serverToken);
// 0x51 with the owner "QV TestUser".
QByteArray authCheck(std::uint32_t clientToken, std::uint32_t version, std::uint32_t checksum,
                     const std::vector<QByteArray>& blocks, const std::string& info);

// The first DWORD of a reply, or 0xDEADDEAD when no reply came.
std::uint32_t resultOf(const std::optional<QByteArray>& body);

struct ChatEvent {
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::string name;
    std::string text;
};
ChatEvent readChatEvent(const QByteArray& body);

}  // namespace quarvel::test
