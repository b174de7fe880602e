// Drives the fake chat server with a raw client that computes the client's side itself with the key hashing
// library, so the fake is shown to accept what a correct bot sends and to refuse what a faulty one does.
#include <QTest>
#include <array>
#include <string>
#include <vector>

#include "fakes/loopback/client_packets.h"
#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/fake_bnls_server.h"
#include "fakes/loopback/nls_server.h"
#include "fakes/loopback/raw_client.h"
#include "fakes/loopback/wire.h"
#include "keyhash/keyhash_library.h"
#include "keyhash/nls_logon.h"
#include "keyhash/test_util.h"

using namespace quarvel;
using namespace quarvel::test;
using keyhash::KeyHashLibrary;

class LoopbackFakesTest : public QObject {
    Q_OBJECT
  private slots:
    void nlsServerMathMatchesVectors_data();
    void nlsServerMathMatchesVectors();
    void oldLogonWithAccountCreation_data();
    void oldLogonWithAccountCreation();
    void oldLogonProofIsRecomputed_data();
    void oldLogonProofIsRecomputed();
    void keyCheckIsRecomputed_data();
    void keyCheckIsRecomputed();
    void nlsLogonWithAccountCreation();
    void nlsProofIsRecomputed();
    void protocolFaultsAreReported_data();
    void protocolFaultsAreReported();
    void openFamilyShapes();
};

// The shapes of the open server family: every 0x00 echoed, 0x3D with the result alone, and an account without
// a verifier let through 0x53 with a zero salt and key.
void LoopbackFakesTest::openFamilyShapes() {
    BncsScenario scenario;
    scenario.accountName = "TestUser";
    scenario.password = "Hunter2";
    scenario.accountExists = false;
    scenario.openFamily = true;
    FakeBncsServer server(scenario);
    RawClient client(RawClient::Framing::Bncs);
    QVERIFY(client.connectTo(server.port()));
    // The protocol byte must precede the first packet; protocolFaultsAreReported shows that
    // leaving it out is a fault that closes the connection.
    client.send(QByteArray(1, '\x01'));
    client.sendBncs(0x00, {});
    QCOMPARE(client.take(0x00), std::optional<QByteArray>(QByteArray()));
    // Open family answers 0x3D with the result dword alone, with no trailing string; 0 means the
    // account was created.
    client.sendBncs(0x3D, WireWriter().bytes(keyhash::hashPassword("Hunter2")).ntString("TestUser").data());
    QCOMPARE(client.take(0x3D), std::optional<QByteArray>(WireWriter().dword(0).data()));
    // The account was created from a password hash, not from a salt and verifier, so 0x53 with any
    // client key is let through with result 0 and 64 zero bytes for salt and server key.
    client.sendBncs(0x53, WireWriter().bytes(QByteArray(32, '\x07')).ntString("TestUser").data());
    QCOMPARE(client.take(0x53),
             std::optional<QByteArray>(WireWriter().dword(0).bytes(QByteArray(64, '\0')).data()));
}

void LoopbackFakesTest::nlsServerMathMatchesVectors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<QByteArray>("verifier");
    QTest::addColumn<QByteArray>("bigB");
    QTest::addColumn<QByteArray>("m1");
    QTest::addColumn<QByteArray>("m2");
    QTest::newRow("case 1") << "TestUser"
                            << "Password1"
                            << hex("0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20")
                            << hex("6511e713c52e8359718915edf642b5b558a96c7fa6d4bd8912bb3d2c18b74cc1")
                            << hex("404346494c4f5255585b5e6164676a6d707376797c7f8285888b8e9194979a9d")
                            << hex("a7195e0495eed748b8abebd3bd98a89cfb125913a5b3be89aa139c06ebd349b3")
                            << hex("f11f8b8dc45e55466b584860bfed85a376a75535ae19da45e0f5184020da1eb5")
                            << hex("6073b4947ede2642f64152be685674d23076bb9c")
                            << hex("a35e52c053924a8cd86e3123aa88a2a1541a7814");
    // The second case uses mixed-case name and password and a flat salt, so the server math must
    // fold case the same way as the reference.
    QTest::newRow("case 2, name and password in mixed case")
        << "w3bot"
        << "ABCdef" << QByteArray(32, '\x5a')
        << hex("50c6117d69d76c7e66c089e9e3e46406389007fce9cd615f3b3f4e57a4eb7fbc")
        << hex("7f7a75706b66615c57524d48433e39342f2a25201b16110c07027d78736e6964")
        << hex("ae696c82560d68bd1d9b74dd9d9d037be2c4b421f846c542e7f80fbfc3b39651")
        << hex("3391112fa678f1cfa3c6d752febf153c37df804bb6bfdc04b238478b59ce3c7f")
        << hex("fe57c1e8c0448b1668320135b25ad1d78bb4ae05") << hex("9f5e5eb5cd697fcd32688c996f7fe1375b0c27b8");
}

// The "a" column holds the client's A: the server side never sees a, only A.
void LoopbackFakesTest::nlsServerMathMatchesVectors() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QByteArray, salt);
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(QByteArray, verifier);
    QFETCH(QByteArray, bigB);
    QFETCH(QByteArray, m1);
    QFETCH(QByteArray, m2);
    // The verifier is built from name, password and salt alone, and must equal the column before
    // the other values can be checked.
    const auto v = nls::verifier(name.toStdString(), password.toStdString(), arrayOf<32>(salt));
    QVERIFY(v);
    QCOMPARE(toByteArray(*v), verifier);
    // The server key B comes from the verifier and the server's private b.
    const auto key = nls::serverKey(*v, arrayOf<32>(b));
    QVERIFY(key);
    QCOMPARE(toByteArray(*key), bigB);
    // Both proofs come from the server's side of the exchange: name, salt, verifier, the client's
    // public A and b.
    const auto proof =
        nls::expectedProof(name.toStdString(), arrayOf<32>(salt), *v, arrayOf<32>(a), arrayOf<32>(b));
    QVERIFY(proof);
    QCOMPARE(toByteArray(proof->m1), m1);
    QCOMPARE(toByteArray(proof->m2), m2);

    // A client key of 0 or N must be refused, or any proof would do.
    QVERIFY(!nls::expectedProof(name.toStdString(), arrayOf<32>(salt), *v, nls::Bytes32{}, arrayOf<32>(b)));
    // The modulus itself as A must be refused just like zero.
    const QByteArray modulus = hex("87c7238565f61612d91232c7786c977e55b592a08cb68621031899618b1afff8");
    QVERIFY(
        !nls::expectedProof(name.toStdString(), arrayOf<32>(salt), *v, arrayOf<32>(modulus), arrayOf<32>(b)));
}

void LoopbackFakesTest::oldLogonWithAccountCreation_data() {
    QTest::addColumn<int>("chunkSize");
    QTest::newRow("whole replies") << 0;
    // Replies cut into 3-byte writes check that the client reassembles packets the fake splits.
    QTest::newRow("replies in 3-byte writes") << 3;
}

void LoopbackFakesTest::oldLogonWithAccountCreation() {
    QFETCH(int, chunkSize);
    keyhash::testing::TempDir dir;
    // The game files written here are handed to the scenario through gameFiles; the checksum sent
    // in 0x51 must agree with them.
    const auto files = keyhash::testing::writeGameFiles(dir, 'F');
    BncsScenario scenario;
    scenario.product = "STAR";
    scenario.expectedVersionByte = 0xCF;
    scenario.cdKeys = {kStarKey};
    scenario.gameFiles = {files.begin(), files.end()};
    scenario.expectedKeyOwner = "QV TestUser";
    scenario.accountName = "TestUser";
    scenario.password = "Hunter2";
    scenario.accountExists = false;
    scenario.requestEmail = true;
    // With a ping set, the server sends 0x25 with this value before its 0x50 reply, and records
    // what the client echoes in pingReplies.
    scenario.ping = 0x00001234;
    scenario.replyChunkSize = static_cast<std::size_t>(chunkSize);
    FakeBncsServer server(scenario);
    KeyHashLibrary lib;

    RawClient client(RawClient::Framing::Bncs);
    QVERIFY(client.connectTo(server.port()));
    client.send(QByteArray(1, '\x01'));
    client.sendBncs(0x50, authInfo("RATS", 0xCF));
    QCOMPARE(resultOf(client.take(0x25)), 0x1234u);
    client.sendBncs(0x25, WireWriter().dword(0x1234).data());
    const auto challengeBody = client.take(0x50);
    QVERIFY(challengeBody);
    const Challenge challenge = readChallenge(*challengeBody);
    // STAR gets logon type 0 and nothing after the formula, unlike the 128 zero bytes W3XP
    // receives in keyCheckIsRecomputed.
    QCOMPARE(challenge.logonType, 0u);
    QCOMPARE(challenge.archive, std::string("ver-IX86-1.mpq"));
    QVERIFY(challenge.rest.isEmpty());

    // The reference's checksum of the F files for this archive and formula.
    const std::uint32_t clientToken = 0x0BADF00D;
    // One key block and an exe version of 0; the checksum must be the reference's value for the F
    // files.
    client.sendBncs(0x51, authCheck(clientToken, 0, 0xE3BB827B,
                                    {keyBlock(lib, kStarKey, clientToken, challenge.serverToken)},
                                    "starcraft.exe 01/02/03 04:05:06 1500"));
    QCOMPARE(resultOf(client.take(0x51)), 0u);
    client.sendBncs(0x14, "tenb");

    // The 0x3A proof is the double hash of the password under both tokens and is sent twice:
    // before creation it fails with 1, and after creation it passes with 0.
    auto logon = [&] {
        const auto proof = keyhash::doubleHashPassword("Hunter2", clientToken, challenge.serverToken);
        client.sendBncs(0x3A, WireWriter()
                                  .dword(clientToken)
                                  .dword(challenge.serverToken)
                                  .bytes(proof)
                                  .ntString("TestUser")
                                  .data());
        return resultOf(client.take(0x3A));
    };
    QCOMPARE(logon(), 1u);
    // A failed logon leaves passwordProofVerified false; it is only set by the later successful
    // one.
    QVERIFY(!server.passwordProofVerified());
    // 0x3D carries the single password hash and the name; result 0 means the fake now holds the
    // account.
    client.sendBncs(0x3D, WireWriter().bytes(keyhash::hashPassword("Hunter2")).ntString("TestUser").data());
    QCOMPARE(resultOf(client.take(0x3D)), 0u);
    QVERIFY(server.accountCreated());
    QCOMPARE(logon(), 0u);
    // requestEmail makes the server send 0x59 after a successful logon; the client answers with
    // the address, which emailAddress later reports.
    QVERIFY(client.take(0x59));
    client.sendBncs(0x59, WireWriter().ntString("bot@example.com").data());

    // The 0x0A reply holds three strings in order: the unique name, the product tag as sent in
    // 0x50, and the account name.
    client.sendBncs(0x0A, WireWriter().ntString("TestUser").ntString("").data());
    const auto entered = client.take(0x0A);
    QVERIFY(entered);
    WireReader enteredReader(*entered);
    QCOMPARE(enteredReader.ntString(), std::string("TestUser"));
    QCOMPARE(enteredReader.ntString(), std::string("RATS"));
    QCOMPARE(enteredReader.ntString(), std::string("TestUser"));
    client.sendBncs(0x0B, "RATS");
    // With flags 1, the name sent does not decide the channel: the fake answers with event 7
    // naming Quarvel Lobby, then event 1 for the bot itself.
    client.sendBncs(0x0C, WireWriter().dword(1).ntString("A").data());
    const ChatEvent joined = readChatEvent(client.take(0x0F).value_or(QByteArray()));
    QCOMPARE(joined.id, 7u);
    QCOMPARE(joined.text, std::string("Quarvel Lobby"));
    const ChatEvent self = readChatEvent(client.take(0x0F).value_or(QByteArray()));
    QCOMPARE(self.id, 1u);
    QCOMPARE(self.name, std::string("TestUser"));
    client.sendBncs(0x0E, WireWriter().ntString("hello").data());
    // Chat text is recorded only when the server reads it, so the test polls instead of checking
    // at once.
    QVERIFY(QTest::qWaitFor([&] { return server.chatLines().size() == 1; }, 10000));

    QVERIFY_NO_FAULTS(server);
    QVERIFY(server.authInfoVerified());
    QVERIFY(server.versionCheckVerified());
    QVERIFY(server.keyBlocksVerified());
    QVERIFY(server.accountCreationVerified());
    QVERIFY(server.passwordProofVerified());
    QCOMPARE(server.emailAddress(), std::string("bot@example.com"));
    QCOMPARE(server.joinedChannel(), std::string("Quarvel Lobby"));
    QCOMPARE(server.chatLines().front(), std::string("hello"));
    QCOMPARE(server.pingReplies(), std::vector<std::uint32_t>{0x1234});
    // Only the split-write row checks that more arrivals than whole packets were seen.
    if (chunkSize > 0) QVERIFY(client.arrivals() > client.packetsCut());
}

void LoopbackFakesTest::oldLogonProofIsRecomputed_data() {
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<std::uint32_t>("result");
    QTest::addColumn<bool>("tokenFault");
    // Builds a 0x3A frame with client token 0x12345678 over a chosen password and server token,
    // for the default account TestUser.
    const auto proof = [](const char* password, std::uint32_t serverToken) {
        return bncsFrame(0x3A, WireWriter()
                                   .dword(0x12345678)
                                   .dword(serverToken)
                                   .bytes(keyhash::doubleHashPassword(password, 0x12345678, serverToken))
                                   .ntString("TestUser")
                                   .data());
    };
    // The reference's own frame must pass against the scenario's server token with no fault.
    QTest::newRow("reference packet")
        << hex("ff3a290078563412f0debc9ab9900950094939d69b98ea3ec825880c51b47a8b546573"
               "7455736572"
               "00")
        << 0u << false;
    // An upper-case password still gives result 0, so the fake's recomputed hash ignores case.
    QTest::newRow("password typed in upper case") << proof("PASSWORD", 0x9ABCDEF0) << 0u << false;
    QTest::newRow("wrong password") << proof("passw0rd", 0x9ABCDEF0) << 2u << false;
    // A proof over a token the server never issued gets result 2 and also a fault, unlike a plain
    // wrong password.
    QTest::newRow("proof over a server token never sent") << proof("password", 0x11111111) << 2u << true;
    // An unknown account is answered 1 with no fault, whatever the proof bytes are.
    QTest::newRow("unknown account")
        << bncsFrame(
               0x3A,
               WireWriter().dword(1).dword(0x9ABCDEF0).bytes(QByteArray(20, '\0')).ntString("Nobody").data())
        << 1u << false;
}

void LoopbackFakesTest::oldLogonProofIsRecomputed() {
    QFETCH(QByteArray, packet);
    QFETCH(std::uint32_t, result);
    QFETCH(bool, tokenFault);
    BncsScenario scenario;
    scenario.serverToken = 0x9ABCDEF0;
    FakeBncsServer server(scenario);
    RawClient client(RawClient::Framing::Bncs);
    QVERIFY(client.connectTo(server.port()));
    // The protocol byte and packet go in one write, with no 0x50 first; the fake answers 0x3A with
    // the scenario's defaults.
    client.send(QByteArray(1, '\x01') + packet);
    QCOMPARE(resultOf(client.take(0x3A)), result);
    // passwordProofVerified tracks the result exactly, and a fault appears only for the foreign
    // token.
    QCOMPARE(server.passwordProofVerified(), result == 0);
    QCOMPARE(!server.faults().isEmpty(), tokenFault);
}

// Each case spoils the 0x51 in one way, except Right and ForcedInUse, which send a correct check.
enum class KeyCase {
    Right,
    FirstKeyOtherToken,
    SecondHashAltered,
    OneBlockForTwoKeys,
    WrongChecksum,
    ForcedInUse
};
Q_DECLARE_METATYPE(KeyCase)

void LoopbackFakesTest::keyCheckIsRecomputed_data() {
    QTest::addColumn<KeyCase>("keyCase");
    QTest::addColumn<std::uint32_t>("result");
    QTest::addColumn<bool>("keysVerified");
    QTest::addColumn<bool>("versionVerified");
    QTest::newRow("both keys right") << KeyCase::Right << 0u << true << true;
    // A key hashed with another server token fails as the first key, result 0x200.
    QTest::newRow("first key hashed with another server token")
        << KeyCase::FirstKeyOtherToken << 0x200u << false << true;
    // A damaged hash in the second block is reported as the second key's failure, 0x210.
    QTest::newRow("second key hash altered") << KeyCase::SecondHashAltered << 0x210u << false << true;
    // Missing one of two key blocks is answered as a first-key failure; the version check still
    // passes.
    QTest::newRow("one key block for two keys") << KeyCase::OneBlockForTwoKeys << 0x200u << false << true;
    // A wrong checksum gives 0x101 while the keys still verify.
    QTest::newRow("checksum the version check did not give")
        << KeyCase::WrongChecksum << 0x101u << true << false;
    // A forced result is returned even though keys and version check both pass, so no fault is
    // logged.
    QTest::newRow("forced key in use") << KeyCase::ForcedInUse << 0x201u << true << true;
}

void LoopbackFakesTest::keyCheckIsRecomputed() {
    QFETCH(KeyCase, keyCase);
    QFETCH(std::uint32_t, result);
    QFETCH(bool, keysVerified);
    QFETCH(bool, versionVerified);
    BncsScenario scenario;
    scenario.product = "W3XP";
    scenario.cdKeys = {kWar3Key, kW3xpKey};
    scenario.archiveName = "IX86ver1.mpq";
    // The 0x51 must carry exactly this checksum and exe version for versionCheckVerified to hold.
    scenario.expectedChecksum = 0xF2E7CEC2;
    scenario.expectedExeVersion = 0x011A0001;
    if (keyCase == KeyCase::ForcedInUse) {
        scenario.authCheckResult = 0x201;
        scenario.authCheckInfo = "SomeoneElse";
    }
    FakeBncsServer server(scenario);
    KeyHashLibrary lib;
    RawClient client(RawClient::Framing::Bncs);
    QVERIFY(client.connectTo(server.port()));
    client.send(QByteArray(1, '\x01'));
    client.sendBncs(0x50, authInfo("PX3W", 0x15));
    const auto challengeBody = client.take(0x50);
    QVERIFY(challengeBody);
    const Challenge challenge = readChallenge(*challengeBody);
    QCOMPARE(challenge.logonType, 2u);
    // W3XP gets logon type 2 and 128 zero bytes after the formula.
    QCOMPARE(challenge.rest, QByteArray(128, '\0'));

    const std::uint32_t token = 0x01020304;
    std::vector<QByteArray> blocks = {
        keyBlock(lib, kWar3Key, token,
                 keyCase == KeyCase::FirstKeyOtherToken ? 0xA1B2C3D4 : challenge.serverToken),
        keyBlock(lib, kW3xpKey, token, challenge.serverToken)};
    // Flipping a single bit of the second block is enough for the fake's recomputation to refuse
    // it.
    if (keyCase == KeyCase::SecondHashAltered) blocks[1][20] = static_cast<char>(blocks[1][20] ^ 0x01);
    if (keyCase == KeyCase::OneBlockForTwoKeys) blocks.pop_back();
    // Off by one from the expected checksum, so only the version check fails.
    const std::uint32_t checksum = keyCase == KeyCase::WrongChecksum ? 0xF2E7CEC3 : 0xF2E7CEC2;
    client.sendBncs(0x51,
                    authCheck(token, 0x011A0001, checksum, blocks, "war3.exe 03/18/11 20:03:55 471040"));
    const auto reply = client.take(0x51);
    QVERIFY(reply);
    WireReader r(*reply);
    QCOMPARE(r.dword(), result);
    // The reply is the result dword, then a string that is empty unless a forced info is set;
    // exact confirms that nothing follows.
    QCOMPARE(r.ntString(), keyCase == KeyCase::ForcedInUse ? std::string("SomeoneElse") : std::string());
    QVERIFY(r.exact());
    QCOMPARE(server.keyBlocksVerified(), keysVerified);
    QCOMPARE(server.versionCheckVerified(), versionVerified);
    // Faults appear only when a recomputation failed, so a forced 0x201 alone leaves the list
    // empty.
    QCOMPARE(server.faults().isEmpty(), keysVerified && versionVerified);
}

// The Frozen Throne path: version check through the BNLS fake, two keys, NLS account creation and the e-mail
// request, with the reference's case-1 values so every packet can be compared byte for byte.
void LoopbackFakesTest::nlsLogonWithAccountCreation() {
    // The same formula goes to both fakes, so the challenge the BNCS fake sends is the one the
    // BNLS fake expects.
    const std::string formula = "A=3845581634 B=880823580 C=1363937103 4 A=A-S B=B-C C=C-A A=A-B";
    BnlsScenario bnlsScenario;
    bnlsScenario.expectedProductId = 8;
    bnlsScenario.expectedArchiveName = "IX86ver1.mpq";
    bnlsScenario.expectedFileTime = 0x01BC2809DDC4A500;
    bnlsScenario.expectedFormula = formula;
    FakeBnlsServer bnls(bnlsScenario);

    BncsScenario scenario;
    scenario.product = "W3XP";
    scenario.cdKeys = {kWar3Key, kW3xpKey};
    scenario.archiveName = "IX86ver1.mpq";
    scenario.formula = formula;
    // BNCS expects exactly what the BNLS fake will hand out, so passing its answer through
    // unchanged must satisfy the version check.
    scenario.expectedChecksum = bnlsScenario.checksum;
    scenario.expectedExeVersion = bnlsScenario.exeVersion;
    scenario.expectedExeInfo = bnlsScenario.exeInfo;
    scenario.accountName = "TestUser";
    scenario.password = "Password1";
    scenario.accountExists = false;
    scenario.requestEmail = true;
    FakeBncsServer server(scenario);

    RawClient client(RawClient::Framing::Bncs);
    QVERIFY(client.connectTo(server.port()));
    client.send(QByteArray(1, '\x01'));
    client.sendBncs(0x50, authInfo("PX3W", 0x15));
    const Challenge challenge = readChallenge(client.take(0x50).value_or(QByteArray()));
    QCOMPARE(challenge.logonType, 2u);

    RawClient bnlsClient(RawClient::Framing::Bnls);
    QVERIFY(bnlsClient.connectTo(bnls.port()));
    // The BNLS request copies file time, archive and formula straight from the challenge, with
    // product 8 and two zero dwords before them.
    bnlsClient.sendBnls(0x1A, WireWriter()
                                  .dword(8)
                                  .dword(0)
                                  .dword(0)
                                  .qword(challenge.fileTime)
                                  .ntString(challenge.archive)
                                  .ntString(challenge.formula)
                                  .data());
    const auto versionCheck = bnlsClient.take(0x1A);
    QVERIFY(versionCheck);
    WireReader vc(*versionCheck);
    // Success is 1, followed by exe version, checksum and exe info, which are fed unchanged into
    // 0x51.
    QCOMPARE(vc.dword(), 1u);
    const std::uint32_t version = vc.dword(), checksum = vc.dword();
    const std::string info = vc.ntString();
    QCOMPARE(vc.dword(), 0u);  // cookie echoed
    QCOMPARE(vc.dword(), 0x1Au);
    QVERIFY(vc.exact());

    KeyHashLibrary lib;
    const std::uint32_t token = 0x5EED5EED;
    client.sendBncs(0x51, authCheck(token, version, checksum,
                                    {keyBlock(lib, kWar3Key, token, challenge.serverToken),
                                     keyBlock(lib, kW3xpKey, token, challenge.serverToken)},
                                    info));
    QCOMPARE(resultOf(client.take(0x51)), 0u);

    // A fixed private a and case 1's salt make the exchange reproducible.
    const auto a = arrayOf<32>(hex("a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf"));
    const auto salt = arrayOf<32>(hex("0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20"));
    keyhash::NlsLogon nls("TestUser", "Password1", a);
    const QByteArray accountLogon = WireWriter().bytes(*nls.publicKey()).ntString("TestUser").data();
    client.sendBncs(0x53, accountLogon);
    // The account does not exist yet, so the first 0x53 is answered 1.
    QCOMPARE(resultOf(client.take(0x53)), 1u);

    // 0x52 carries salt, verifier and name; the verifier bytes here are case 1's verifier column.
    const QByteArray create = WireWriter().bytes(salt).bytes(*nls.verifier(salt)).ntString("TestUser").data();
    QCOMPARE(create,
             hex("0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20a7195e0495eed748b8abebd3"
                 "bd98a89cfb125913a5b3be89aa139c06ebd349b3546573745573657200"));
    client.sendBncs(0x52, create);
    QCOMPARE(resultOf(client.take(0x52)), 0u);
    QVERIFY(server.accountCreationVerified());

    // The same 0x53 sent again is now accepted. Its reply holds result 0, then the salt, then a
    // server key equal to case 1's bigB.
    client.sendBncs(0x53, accountLogon);
    const auto accepted = client.take(0x53);
    QVERIFY(accepted);
    QCOMPARE(
        bncsFrame(0x53, *accepted),
        hex("ff534800000000000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20f11f8b8dc45e554"
            "66b584860bfed85a376a75535ae19da45e0f5184020da1eb5"));
    // The salt sits at offset 4 and the server key at offset 36 of the reply body; proof takes the
    // key first.
    const auto proof = nls.proof(arrayOf<32>(accepted->mid(36, 32)), arrayOf<32>(accepted->mid(4, 32)));
    QVERIFY(proof);
    client.sendBncs(0x54, toByteArray(proof->m1));
    const auto proofReply = client.take(0x54);
    QVERIFY(proofReply);
    // The reply must hold this result dword followed by case 1's M2, and that M2 must match the
    // one the client computed.
    QCOMPARE(*proofReply,
             WireWriter().dword(14).bytes(hex("a35e52c053924a8cd86e3123aa88a2a1541a7814")).data());
    QCOMPARE(proofReply->mid(4), toByteArray(proof->m2));

    // The e-mail address is sent without waiting for a 0x59 from the server.
    client.sendBncs(0x59, WireWriter().ntString("war3@example.com").data());
    client.sendBncs(0x0A, WireWriter().ntString("TestUser").ntString("").data());
    QVERIFY(client.take(0x0A));
    client.sendBncs(0x0B, "PX3W");
    // With flags 2, the named channel is the one joined, as event 7 shows.
    client.sendBncs(0x0C, WireWriter().dword(2).ntString("Clan Quarvel").data());
    const ChatEvent joined = readChatEvent(client.take(0x0F).value_or(QByteArray()));
    QCOMPARE(joined.id, 7u);
    QCOMPARE(joined.text, std::string("Clan Quarvel"));

    QVERIFY_NO_FAULTS(server);
    QVERIFY_NO_FAULTS(bnls);
    QVERIFY(bnls.versionCheckRequestVerified());
    QVERIFY(server.versionCheckVerified());
    QVERIFY(server.keyBlocksVerified());
    QVERIFY(server.nlsProofVerified());
    QCOMPARE(server.emailAddress(), std::string("war3@example.com"));
}

// Any private a must work, and a wrong password must not; a proof with no accepted 0x53 is a fault.
void LoopbackFakesTest::nlsProofIsRecomputed() {
    BncsScenario scenario;
    scenario.product = "WAR3";
    scenario.accountName = "w3bot";
    scenario.password = "ABCdef";
    FakeBncsServer server(scenario);
    KeyHashLibrary lib;

    // Each call logs on over a new connection. The upper-case name W3BOT and the lower-case
    // password must still match the account w3bot and ABCdef. 0xDEADDEAD marks a failed client
    // step, so it can't be mistaken for a server result.
    auto logOn = [&](const char* password) -> std::uint32_t {
        RawClient client(RawClient::Framing::Bncs);
        if (!client.connectTo(server.port())) return 0xDEADDEAD;
        client.send(QByteArray(1, '\x01'));
        const int handle = lib.nls_init("W3BOT", password);
        std::array<std::uint8_t, 32> a{};
        if (!lib.nls_get_A(handle, a)) return 0xDEADDEAD;
        client.sendBncs(0x53, WireWriter().bytes(a).ntString("W3BOT").data());
        const QByteArray reply = client.take(0x53).value_or(QByteArray());
        if (resultOf(reply) != 0) return 0xDEADDEAD;
        std::array<std::uint8_t, 20> m1{};
        // Same reply layout as before: server key at offset 36, salt at offset 4.
        if (!lib.nls_get_M1(handle, m1, arrayOf<32>(reply.mid(36, 32)), arrayOf<32>(reply.mid(4, 32)))) {
            return 0xDEADDEAD;
        }
        lib.nls_free(handle);
        client.sendBncs(0x54, toByteArray(m1));
        return resultOf(client.take(0x54));
    };
    QCOMPARE(logOn("abcdef"), 0u);
    QVERIFY(server.nlsProofVerified());
    // A wrong password gets 2, and passwordProofVerified goes back to false after the earlier
    // success.
    QCOMPARE(logOn("abcdeg"), 2u);
    QVERIFY(!server.nlsProofVerified());
    QVERIFY_NO_FAULTS(server);

    RawClient client(RawClient::Framing::Bncs);
    QVERIFY(client.connectTo(server.port()));
    client.send(QByteArray(1, '\x01'));
    // A proof on a connection with no accepted 0x53 is refused with 2 and logged as the only
    // fault.
    client.sendBncs(0x54, QByteArray(20, '\x01'));
    QCOMPARE(resultOf(client.take(0x54)), 2u);
    QCOMPARE(server.faults(), QStringList{"0x54 sent without an accepted 0x53"});
    // Three connections in all: the two logOn calls and this one.
    QCOMPARE(server.connectionCount(), 3);
}

void LoopbackFakesTest::protocolFaultsAreReported_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("closes");
    const QByteArray one(1, '\x01');
    // Leaving out the protocol byte is the first row whose fault also closes the connection.
    QTest::newRow("first byte not the protocol byte")
        << bncsFrame(0x50, authInfo("RATS", 0xCF)) << "first byte is 0xff, not the protocol byte 0x01"
        << true;
    // Framing faults (marker and length) close the connection; the rows after them break content
    // only, and the connection stays open.
    QTest::newRow("packet without the FF marker")
        << one + hex("fe000400") << "packet starts with 0xfe, not 0xFF" << true;
    QTest::newRow("length shorter than the header")
        << one + hex("ff000200") << "packet 0x00 gives length 2" << true;
    // Only the platform field changes, so its value is the one fault reported.
    QTest::newRow("0x50 of another platform")
        << one + bncsFrame(0x50, authInfo("RATS", 0xCF).replace("68XI", "CAMP"))
        << "0x50 platform is 0x504d4143" << false;
    // Cutting 14 bytes leaves the packet short of its final field.
    QTest::newRow("0x50 without its last string")
        << one + bncsFrame(0x50, authInfo("RATS", 0xCF).chopped(14))
        << "0x50 does not have the fields of the authentication info" << false;
    QTest::newRow("chat text before the logon") << one + bncsFrame(0x0E, WireWriter().ntString("hi").data())
                                                << "0x0e chat text sent before the logon passed" << false;
    // A keep-alive must be empty; one body byte is reported.
    QTest::newRow("keep-alive with a body")
        << one + bncsFrame(0x00, "x") << "0x00 keep-alive carries a body" << false;
}

void LoopbackFakesTest::protocolFaultsAreReported() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    QFETCH(bool, closes);
    FakeBncsServer server(BncsScenario{});
    RawClient client(RawClient::Framing::Bncs);
    QVERIFY(client.connectTo(server.port()));
    client.send(bytes);
    // Faults are logged when the server reads, so wait for the first one, then require the whole
    // list to be exactly that fault.
    QVERIFY(QTest::qWaitFor([&] { return !server.faults().isEmpty(); }, 10000));
    QCOMPARE(server.faults(), QStringList{fault});
    if (closes) QVERIFY(client.waitForClose());
}

QTEST_GUILESS_MAIN(LoopbackFakesTest)
#include "loopback_fakes_test.moc"
