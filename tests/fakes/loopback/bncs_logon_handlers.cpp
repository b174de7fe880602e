// The fake chat server's logon packets: 0x50, 0x51, the old logon (0x3A, 0x3D) and the NLS logon (0x52 to
// 0x54). Each handler reads every field, checks what it can recompute, then answers.
#include <algorithm>

#include "fakes/loopback/bncs_support.h"
#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/wire.h"
#include "keyhash/bytes.h"
#include "keyhash/cd_key.h"
#include "keyhash/mpq_archive.h"
#include "keyhash/password_hash.h"
#include "keyhash/version_check.h"
#include "keyhash/xsha1.h"

namespace quarvel::test {
namespace {

// Eight zero-padded lower-case hex digits, so 0x50 prints as "0x00000050".
QString hex32(std::uint32_t v) { return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')); }
// Latin-1 maps each byte to one character, so names with non-ASCII bytes still show in fault
// texts.
QString text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

template <std::size_t N>
QByteArray raw(const std::array<std::uint8_t, N>& a) {
    return toByteArray(a);
}

}  // namespace

// Only these two products get logon type 2 by default, and with it the 128-byte signature in 0x50.
bool FakeBncsServer::isNlsProduct() const {
    return scenario_.product == "WAR3" || scenario_.product == "W3XP";
}

bool FakeBncsServer::knowsAccount(const std::string& name) const {
    // An empty stored name stands for no account, so an empty requested name is not known either.
    return !account_.name.empty() && sameName(name, account_.name);
}

void FakeBncsServer::onAuthInfo(const QByteArray& body) {
    // DWORD protocol, DWORD platform, DWORD product, DWORD version byte, DWORD product language,
    // DWORD local IP, DWORD time-zone bias, DWORD locale, DWORD language, NT country abbreviation, NT country
    WireReader r(body);
    const std::uint32_t protocol = r.dword(), platform = r.dword(), product = r.dword(), verByte = r.dword();
    for (int i = 0; i < 5; ++i) r.dword();
    r.ntString();
    r.ntString();
    // Counting faults beforehand makes authInfoVerified_ true only if none of the checks below
    // added one.
    const int before = static_cast<int>(faults_.size());
    if (!r.exact()) fault("0x50 does not have the fields of the authentication info");
    if (protocol != 0) fault("0x50 protocol is " + hex32(protocol));
    if (platform != fourCc("IX86")) fault("0x50 platform is " + hex32(platform));
    if (product != fourCc(scenario_.product)) fault("0x50 product is " + hex32(product));
    // The version byte is checked only when the scenario expects one.
    if (scenario_.expectedVersionByte && verByte != *scenario_.expectedVersionByte) {
        fault("0x50 version byte is " + hex32(verByte));
    }
    authInfoVerified_ = static_cast<int>(faults_.size()) == before;

    // The optional 0x25 goes out before the 0x50 answer, so the client receives them in that
    // order.
    if (scenario_.ping) reply(0x25, WireWriter().dword(*scenario_.ping).data());
    // DWORD logon type, DWORD server token, DWORD UDP value, FILETIME archive time, NT archive, NT formula,
    // and for the NLS logon a 128-byte server signature (zeros, as many servers send)
    const std::uint32_t logonType = scenario_.logonType.value_or(isNlsProduct() ? 2 : 0);
    // Records the token this reply carries, for the later key and password checks.
    sentServerToken_ = scenario_.serverToken;
    WireWriter w;
    w.dword(logonType)
        .dword(scenario_.serverToken)
        .dword(scenario_.udpValue)
        .qword(scenario_.archiveFileTime)
        .ntString(scenario_.archiveName)
        .ntString(scenario_.formula);
    if (logonType == 2) w.bytes(QByteArray(128, '\0'));
    reply(0x50, w.data());
}

void FakeBncsServer::onAuthCheck(const QByteArray& body) {
    // DWORD client token, DWORD version, DWORD checksum, DWORD key count, DWORD spawn, key count x 36-byte
    // key block, NT exe info, NT key owner
    WireReader r(body);
    const std::uint32_t token = r.dword(), version = r.dword(), checksum = r.dword();
    const std::uint32_t keyCount = r.dword(), spawn = r.dword();
    std::vector<QByteArray> blocks;
    // At most four blocks are read whatever keyCount says; a count that differs from the scenario
    // is reported separately below.
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(keyCount, 4); ++i) blocks.push_back(r.bytes(36));
    const std::string info = r.ntString();
    const std::string owner = r.ntString();
    if (!r.exact()) fault("0x51 does not have the fields of the key check");
    // Stored before any check, so 0x3A can compare its client token even when this packet fails.
    clientToken_ = token;

    // The version outcome takes precedence over key faults when the result is computed below.
    const bool versionOk = checkVersion(version, checksum, info);
    int badKey = -1;
    // A wrong count blames the first key. For example, one key sent for a two-key scenario gives
    // 0x200 if the version passed.
    if (keyCount != scenario_.cdKeys.size()) {
        fault(QStringLiteral("0x51 carries %1 keys, expected %2").arg(keyCount).arg(scenario_.cdKeys.size()));
        badKey = 0;
    }
    // Every block is checked so each fault is listed, but only the first bad index is kept.
    for (std::size_t i = 0; i < blocks.size() && i < scenario_.cdKeys.size(); ++i) {
        if (!checkKeyBlock(i, blocks[i], token) && badKey < 0) badKey = static_cast<int>(i);
    }
    if (spawn != 0) fault("0x51 spawn is " + hex32(spawn));
    if (scenario_.expectedKeyOwner && owner != *scenario_.expectedKeyOwner) {
        fault("0x51 key owner is \"" + text(owner) + "\"");
    }
    // r.exact() is included because missing trailing strings also leave the blocks unverified.
    keyBlocksVerified_ = badKey < 0 && r.exact();

    // Stays 0 when everything passed. For example, with a good version and a bad second key,
    // badKey is 1 and the result is 0x210.
    std::uint32_t computed = 0;
    if (!versionOk) {
        computed = 0x101;
    } else if (badKey >= 0) {
        computed = badKey == 0 ? 0x200 : 0x210;
    }
    // DWORD result, NT information
    reply(0x51, WireWriter()
                    .dword(scenario_.authCheckResult.value_or(computed))
                    .ntString(scenario_.authCheckInfo)
                    .data());
}

bool FakeBncsServer::checkVersion(std::uint32_t version, std::uint32_t checksum, const std::string& info) {
    bool ok = true;
    bool checked = false;
    // With three game files the checksum is recomputed from them, the archive's number and the
    // formula; otherwise a fixed expectedChecksum is used if given.
    if (scenario_.gameFiles.size() == 3) {
        std::uint32_t expected = 0;
        if (!keyhash::checkRevisionFlat(scenario_.formula, scenario_.gameFiles[0], scenario_.gameFiles[1],
                                        scenario_.gameFiles[2],
                                        keyhash::extractMPQNumber(scenario_.archiveName), expected)) {
            fault("the scenario's game files give no checksum for its archive and formula");
            ok = false;
        } else if (checksum != expected) {
            fault("0x51 checksum is " + hex32(checksum) + ", the game files give " + hex32(expected));
            ok = false;
        }
        checked = true;
    } else if (scenario_.expectedChecksum) {
        if (checksum != *scenario_.expectedChecksum) {
            fault("0x51 checksum is " + hex32(checksum) + ", expected " + hex32(*scenario_.expectedChecksum));
            ok = false;
        }
        checked = true;
    }
    if (scenario_.expectedExeVersion && version != *scenario_.expectedExeVersion) {
        fault("0x51 exe version is " + hex32(version));
        ok = false;
    }
    if (scenario_.expectedExeInfo && info != *scenario_.expectedExeInfo) {
        fault("0x51 exe info is \"" + text(info) + "\"");
        ok = false;
    }
    // Needs a checksum check to have run: with neither game files nor expectedChecksum, ok stays
    // true but the check counts as unverified.
    versionCheckVerified_ = ok && checked;
    return ok;
}

bool FakeBncsServer::checkKeyBlock(std::size_t index, const QByteArray& block, std::uint32_t clientToken) {
    // DWORD key length, DWORD product, DWORD public value, DWORD 0, BYTE[20] hash
    WireReader r(block);
    const std::uint32_t length = r.dword(), product = r.dword(), value = r.dword(), reserved = r.dword();
    const QByteArray hash = r.bytes(20);
    const QString where = QStringLiteral("0x51 key block %1").arg(index + 1);
    // The caller keeps index below cdKeys.size().
    const auto key = keyhash::decodeCdKey(scenario_.cdKeys[index]);
    if (!key || !key->valid) {
        fault(where + ": the scenario's key does not decode");
        return false;
    }
    // Starting from exact() marks a short or overlong block as bad without a fault message of its
    // own.
    bool ok = r.exact();
    auto expect = [&](const char* field, std::uint32_t got, std::uint32_t want) {
        if (got == want) return;
        fault(where + " " + field + " is " + hex32(got) + ", expected " + hex32(want));
        ok = false;
    };
    expect("length", length, key->length);
    expect("product", product, key->product);
    expect("public value", value, key->publicValue);
    expect("reserved", reserved, 0);
    // Recomputed from the decoded key, the client token from 0x51 and the server token this server
    // sent.
    if (hash != raw(key->hash(clientToken, serverToken()))) {
        fault(where + " hash does not match the key and the two tokens");
        ok = false;
    }
    return ok;
}

void FakeBncsServer::onLogon(const QByteArray& body) {
    // DWORD client token, DWORD server token, BYTE[20] double password hash, NT account name
    WireReader r(body);
    // Token mismatches are reported but do not change the result; only the recomputed proof
    // decides it.
    const std::uint32_t ct = r.dword(), st = r.dword();
    const auto proof = r.array<20>();
    const std::string name = r.ntString();
    if (!r.exact()) fault("0x3a does not have the fields of the logon");
    if (st != serverToken())
        fault("0x3a carries server token " + hex32(st) + ", the server sent " + hex32(serverToken()));
    // Checked only after a 0x51 has set clientToken_.
    if (clientToken_ && ct != *clientToken_) {
        fault("0x3a carries client token " + hex32(ct) + ", 0x51 carried " + hex32(*clientToken_));
    }

    // 1 for an unknown account or one stored without a password hash, 2 for a wrong proof, 0 for a
    // match.
    std::uint32_t computed = 1;
    if (knowsAccount(name) && account_.passwordHash) {
        // The proof is recomputed with the server token this server sent, never the one in the packet.
        std::array<std::uint8_t, 28> input;
        keyhash::storeLe32(input.data(), ct);
        keyhash::storeLe32(input.data() + 4, serverToken());
        std::copy(account_.passwordHash->begin(), account_.passwordHash->end(), input.begin() + 8);
        computed = keyhash::xsha1(input) == proof ? 0 : 2;
    }
    // Set before the answerLogon check, so a test can verify the proof while the server stays
    // silent.
    passwordProofVerified_ = computed == 0;
    if (!scenario_.answerLogon) return;
    const std::uint32_t answer = scenario_.logonResult.value_or(computed);
    // DWORD result; with result 6 an NT reason
    WireWriter w;
    w.dword(answer);
    if (answer == 6) w.ntString(scenario_.refusalReason);
    reply(0x3A, w.data());
    // Only an answer of 0, computed or forced, logs on; it may be followed by an empty 0x59.
    if (answer == 0) {
        loggedOn_ = true;
        if (scenario_.requestEmail) reply(0x59, {});
    }
}

void FakeBncsServer::onCreateAccount(const QByteArray& body) {
    // BYTE[20] password hash, NT account name
    WireReader r(body);
    const auto hash = r.array<20>();
    const std::string name = r.ntString();
    if (!r.exact()) fault("0x3d does not have the fields of the account creation");
    // Compared against the scenario's name and password; the answer below is computed from the
    // stored account instead.
    accountCreationVerified_ =
        sameName(name, scenario_.accountName) && hash == keyhash::hashPassword(scenario_.password);
    if (!accountCreationVerified_) fault("0x3d does not carry the account name and its password hash");

    // 4 only when the name exists with a password hash, so an account known only by an NLS
    // verifier is replaced.
    const std::uint32_t computed = knowsAccount(name) && account_.passwordHash ? 4 : 0;
    const std::uint32_t answer = scenario_.createResult.value_or(computed);
    if (answer == 0) {
        // Creation replaces the stored account, dropping any salt and verifier.
        account_ = Account{name, hash, std::nullopt, std::nullopt};
        accountCreated_ = true;
    }
    // DWORD result, NT name suggestion (the open family sends the result alone)
    WireWriter w;
    w.dword(answer);
    // Without openFamily an empty name suggestion follows the result.
    if (!scenario_.openFamily) w.ntString("");
    reply(0x3D, w.data());
}

void FakeBncsServer::onNlsCreate(const QByteArray& body) {
    // BYTE[32] salt, BYTE[32] verifier, NT account name
    WireReader r(body);
    const auto salt = r.array<32>();
    const auto verifier = r.array<32>();
    const std::string name = r.ntString();
    if (!r.exact()) fault("0x52 does not have the fields of the NLS account creation");
    accountCreationVerified_ =
        sameName(name, scenario_.accountName) && nls::verifier(name, scenario_.password, salt) == verifier;
    if (!accountCreationVerified_) fault("0x52 verifier does not belong to the account name and password");

    std::uint32_t computed = 0;
    // Checked before duplicates: "ab" passes the length test, while "a" or a 16-character name
    // gives 7.
    if (name.size() < 2 || name.size() > 15) {
        computed = 7;
    } else if (knowsAccount(name) && account_.verifier) {
        computed = 4;
    }
    const std::uint32_t answer = scenario_.nlsCreateResult.value_or(computed);
    if (answer == 0) {
        // Keeps the client's salt and verifier, which 0x53 and 0x54 later use.
        account_ = Account{name, std::nullopt, salt, verifier};
        accountCreated_ = true;
    }
    reply(0x52, WireWriter().dword(answer).data());
}

void FakeBncsServer::onNlsLogon(const QByteArray& body) {
    // BYTE[32] A, NT account name
    WireReader r(body);
    const auto clientKey = r.array<32>();
    const std::string name = r.ntString();
    if (!r.exact()) fault("0x53 does not have the fields of the NLS logon");

    // With answerLogon off nothing is stored, so a later 0x54 faults as sent without an accepted
    // 0x53.
    if (!scenario_.answerLogon) return;
    std::optional<nls::Bytes32> bigB;
    // B is made only for a known account with a verifier, from the scenario's fixed private value.
    if (knowsAccount(name) && account_.verifier)
        bigB = nls::serverKey(*account_.verifier, scenario_.nlsPrivateB);
    // The open family lets an account without a verifier through, with nothing to prove it by.
    const bool withoutVerifier = scenario_.openFamily && knowsAccount(name) && !account_.verifier;
    // 0 if B was made or the open-family case applies, otherwise 1, unless the scenario forces a
    // value.
    const std::uint32_t answer = scenario_.nlsLogonResult.value_or(bigB || withoutVerifier ? 0 : 1);
    const nls::Bytes32 zeros{};
    // clientKey_ is kept only when B was sent, so a forced 0 without B leaves 0x54 nothing to
    // check.
    if (answer == 0 && bigB) {
        clientKey_ = clientKey;
        nlsName_ = name;
    }
    // DWORD status, BYTE[32] salt, BYTE[32] B
    const bool give = answer == 0 && bigB;
    // Salt and B are zeros unless the answer is 0 and B exists; the open-family case thus gets
    // status 0 with zero salt and B.
    reply(0x53,
          WireWriter().dword(answer).bytes(give ? *account_.salt : zeros).bytes(give ? *bigB : zeros).data());
}

void FakeBncsServer::onNlsProof(const QByteArray& body) {
    // BYTE[20] M1
    WireReader r(body);
    const auto m1 = r.array<20>();
    if (!r.exact()) fault("0x54 is not a 20-byte proof");

    std::optional<nls::ServerProof> expected;
    // Without an accepted 0x53 there is no expected proof, so the result computes to 2.
    if (!clientKey_) {
        fault("0x54 sent without an accepted 0x53");
    } else {
        expected = nls::expectedProof(nlsName_, *account_.salt, *account_.verifier, *clientKey_,
                                      scenario_.nlsPrivateB);
        if (!expected) fault("0x53 carried a client key A that is 0 mod N");
    }
    // The client key is used up, so a second 0x54 without a new 0x53 faults.
    clientKey_.reset();
    nlsProofVerified_ = expected && expected->m1 == m1;
    // A matching proof gives 14 instead of 0 when the scenario requests an email address.
    const std::uint32_t computed = nlsProofVerified_ ? (scenario_.requestEmail ? 14 : 0) : 2;
    const std::uint32_t answer = scenario_.nlsProofResult.value_or(computed);
    // Both 0 and 14 count as logged on, whether computed or forced.
    if (answer == 0 || answer == 14) loggedOn_ = true;
    // DWORD status, BYTE[20] M2
    const nls::Digest m2 = nlsProofVerified_ ? expected->m2 : nls::Digest{};
    WireWriter w;
    w.dword(answer).bytes(m2);
    if (answer == 15) w.ntString(scenario_.refusalReason);  // NT reason
    reply(0x54, w.data());
}

}  // namespace quarvel::test
