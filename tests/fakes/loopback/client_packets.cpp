/*
 * Builds and parses the client's side of the logon exchange for tests of the fake server. authInfo
 * and authCheck assemble 0x50 and 0x51 bodies, and keyBlock hashes one key through the key hashing
 * library into a 36-byte block. readChallenge, readChatEvent and resultOf decode the server's
 * replies. The usual order is authInfo, then readChallenge for the server token, then keyBlock for
 * each key with both tokens, then authCheck with those blocks.
 */
#include "fakes/loopback/client_packets.h"

#include "fakes/loopback/wire.h"

namespace quarvel::test {

using keyhash::KeyHashLibrary;

QByteArray authInfo(const char* product, std::uint32_t versionByte) {
    return WireWriter()
        .dword(0)
        .text("68XI")
        .text(product)
        .dword(versionByte)
        .dword(0)
        .dword(0)
        .dword(0)
        .dword(0)
        .dword(0)
        .ntString("USA")
        .ntString("United States")
        .data();
}

Challenge readChallenge(const QByteArray& body) {
    WireReader r(body);
    Challenge c;
    c.logonType = r.dword();
    c.serverToken = r.dword();
    // Skips the UDP value.
    r.dword();
    c.fileTime = r.qword();
    c.archive = r.ntString();
    c.formula = r.ntString();
    // rest follows the 20 fixed bytes (three dwords and an 8-byte file time) and both strings with
    // their terminators. For example, archive "a.mpq" with a 10-character formula leaves
    // body.size() minus 37 bytes.
    c.rest = body.right(body.size() - (20 + c.archive.size() + 1 + c.formula.size() + 1));
    return c;
}

QByteArray keyBlock(KeyHashLibrary& lib, const char* key, std::uint32_t clientToken,
                    std::uint32_t serverToken) {
    const int handle = lib.kd_create(key);
    std::array<std::uint8_t, 20> hash{};
    // Both calls must report 20 bytes, or an empty block is returned.
    if (lib.kd_calculateHash(handle, clientToken, serverToken) != 20 || lib.kd_getHash(handle, hash) != 20) {
        return {};
    }
    // Block layout: key length, product, public value, a zero dword, then the 20-byte hash, 36
    // bytes in all.
    const QByteArray block = WireWriter()
                                 .dword(lib.keyLength(handle))
                                 .dword(lib.kd_product(handle))
                                 .dword(lib.kd_val1(handle))
                                 .dword(0)
                                 .bytes(hash)
                                 .data();
    lib.kd_free(handle);
    return block;
}

QByteArray authCheck(std::uint32_t clientToken, std::uint32_t version, std::uint32_t checksum,
                     const std::vector<QByteArray>& blocks, const std::string& info) {
    WireWriter w;
    w.dword(clientToken)
        .dword(version)
        .dword(checksum)
        .dword(static_cast<std::uint32_t>(blocks.size()))
        .dword(0);
    for (const QByteArray& b : blocks) w.bytes(b);
    return w.ntString(info).ntString("QV TestUser").data();
}

std::uint32_t resultOf(const std::optional<QByteArray>& body) {
    if (!body) return 0xDEADDEAD;
    WireReader r(*body);
    return r.dword();
}

ChatEvent readChatEvent(const QByteArray& body) {
    WireReader r(body);
    ChatEvent e;
    e.id = r.dword();
    e.flags = r.dword();
    // The 16 bytes between flags and name are skipped unread.
    r.bytes(16);
    e.name = r.ntString();
    e.text = r.ntString();
    return e;
}

}  // namespace quarvel::test
