// Drives the fake BNLS server and SOCKS4 proxy with a raw client: the reference's BNLS frames, the
// authorisation checksum, a granted proxy relaying both ways, and each rejection.
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "fakes/loopback/bnls_checksum.h"
#include "fakes/loopback/client_packets.h"
#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/fake_bnls_server.h"
#include "fakes/loopback/fake_socks4_server.h"
#include "fakes/loopback/raw_client.h"
#include "fakes/loopback/wire.h"

using namespace quarvel::test;

// Each slot builds its own fake servers and RawClient, so nothing carries over between slots or
// data rows.
class BnlsSocksFakesTest : public QObject {
    Q_OBJECT
  private slots:
    void bnlsChecksumMatchesVectors();
    void bnlsVersionCheck_data();
    void bnlsVersionCheck();
    void bnlsAuthorization_data();
    void bnlsAuthorization();
    void socksGrantRelaysBothWays();
    void socksRejections_data();
    void socksRejections();
};

void BnlsSocksFakesTest::bnlsChecksumMatchesVectors() {
    // The three results are fixed reference values; a change in bnlsChecksum shows up here before
    // any server test.
    QCOMPARE(bnlsChecksum("Sample", 0x0123ABCD), 0x12FDED88u);
    QCOMPARE(bnlsChecksum("Checksums", 0xBAADF00D), 0x0098F911u);
    QCOMPARE(bnlsChecksum("hunter2", 0x0000ABCD), 0x46AF0AF8u);
}

void BnlsSocksFakesTest::bnlsVersionCheck_data() {
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<std::uint32_t>("expectedProduct");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<QByteArray>("reply");
    // The reply is compared after bnlsFrame rebuilds the header, since take returns only the body.
    const QByteArray success =
        hex("39001a0100000001001a01c2cee7f2776172332e6578652030332f31382f31312032303a30333a"
            "353520343731303430002a0000001a000000");
    QTest::newRow("success") << true << 7u << 0 << success;
    // Same reply cut into 2-byte writes, so the closing check that arrivals outnumber packetsCut
    // is made for this row.
    QTest::newRow("success in 2-byte writes") << true << 7u << 2 << success;
    QTest::newRow("failure") << false << 7u << 0 << hex("0b001a000000002a000000");
    // The request names product 7, so a scenario expecting 8 still gets the success reply, but
    // verification fails and a fault is logged.
    QTest::newRow("request for another product") << true << 8u << 0 << success;
}

// The request and both replies are the reference's frames.
void BnlsSocksFakesTest::bnlsVersionCheck() {
    QFETCH(bool, succeeds);
    QFETCH(std::uint32_t, expectedProduct);
    QFETCH(int, chunkSize);
    QFETCH(QByteArray, reply);
    BnlsScenario scenario;
    scenario.expectedProductId = expectedProduct;
    scenario.expectedFileTime = 0x01BC2809DDC4A500;
    scenario.expectedArchiveName = "IX86ver1.mpq";
    scenario.versionCheckSucceeds = succeeds;
    scenario.replyChunkSize = static_cast<std::size_t>(chunkSize);
    FakeBnlsServer server(scenario);
    RawClient client(RawClient::Framing::Bnls);
    QVERIFY(client.connectTo(server.port()));
    client.send(
        hex("64001a07000000000000002a00000000a5c4dd0928bc0149583836766572312e6d707100413d33383435353831363334"
            "20423d38383038323335383020433d31333633393337313033203420413d412d5320423d422d4320433d432d4120413d"
            "412d4200"));
    const auto body = client.take(0x1A);
    QVERIFY(body);
    QCOMPARE(bnlsFrame(0x1A, *body), reply);
    // Both checks hinge on expectedProduct matching the product 7 the fixed request carries.
    QCOMPARE(server.versionCheckRequestVerified(), expectedProduct == 7);
    QCOMPARE(server.faults().isEmpty(), expectedProduct == 7);
    if (chunkSize > 0) QVERIFY(client.arrivals() > client.packetsCut());
}

void BnlsSocksFakesTest::bnlsAuthorization_data() {
    QTest::addColumn<QByteArray>("proof");
    QTest::addColumn<std::uint32_t>("status");
    QTest::newRow("reference checksum") << hex("07000f88edfd12") << 0u;
    // A checksum computed for another password must be answered with status 1 and leave
    // authorizeProofVerified false.
    QTest::newRow("checksum over another password")
        << bnlsFrame(0x0F, WireWriter().dword(0x1BE4F1CA).data()) << 1u;
}

void BnlsSocksFakesTest::bnlsAuthorization() {
    QFETCH(QByteArray, proof);
    QFETCH(std::uint32_t, status);
    BnlsScenario scenario;
    scenario.serverCode = 0x0123ABCD;
    scenario.password = "Sample";
    FakeBnlsServer server(scenario);
    RawClient client(RawClient::Framing::Bnls);
    QVERIFY(client.connectTo(server.port()));
    // On connecting, the server sends 0x0E carrying its serverCode before the client has asked
    // anything.
    QCOMPARE(resultOf(client.take(0x0E)), 0x0123ABCDu);
    client.send(proof);
    QCOMPARE(resultOf(client.take(0x0F)), status);
    QCOMPARE(server.authorizeProofVerified(), status == 0);
    // After authorization, a 0x0D request is answered with 1, and the revision it carries is
    // recorded as 2.
    client.send(hex("07000d02000000"));
    QCOMPARE(resultOf(client.take(0x0D)), 1u);
    QCOMPARE(server.nlsRevision(), std::optional<std::uint32_t>(2));
    QVERIFY_NO_FAULTS(server);
}

namespace {
// This request passes every check of a default Socks4Scenario (port, address and user id), so a
// granting proxy relays it and its reply echoes the same port and address bytes.
const QByteArray kSocksRequest = hex("040117e07f000001616e6f6e796d6f757300");
}  // namespace

void BnlsSocksFakesTest::socksGrantRelaysBothWays() {
    FakeBncsServer bncs(BncsScenario{});
    Socks4Scenario scenario;
    // The relay's far end is a real BNCS fake, so relayed traffic can be proved by its
    // verifications.
    scenario.relayPort = bncs.port();
    FakeSocks4Server socks(scenario);
    RawClient client(RawClient::Framing::Raw);
    QVERIFY(client.connectTo(socks.port()));
    client.send(kSocksRequest);
    QCOMPARE(client.takeRaw(8), hex("005a17e07f000001"));
    QVERIFY(socks.requestVerified());
    QCOMPARE(socks.request(), kSocksRequest);

    // After the 8-byte grant, the same socket speaks BNCS. authInfoVerified shows that bytes
    // reached the target, and the keep-alive coming back shows that the return path works too.
    client.setFraming(RawClient::Framing::Bncs);
    client.send(QByteArray(1, '\x01'));
    client.sendBncs(0x50, authInfo("RATS", 0xCF));
    QVERIFY(client.take(0x50));
    QVERIFY(bncs.authInfoVerified());
    bncs.sendKeepAlive();
    QCOMPARE(client.take(0x00), QByteArray());
    QVERIFY_NO_FAULTS(socks);
    QVERIFY_NO_FAULTS(bncs);

    // Hanging up the client must reach the BNCS fake too: dropAll disconnects the relay socket
    // when the client goes.
    QSignalSpy closed(&bncs, &FakeBncsServer::clientDisconnected);
    client.socket().disconnectFromHost();
    QVERIFY(closed.wait(10000));
}

void BnlsSocksFakesTest::socksRejections_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("closeAfterReject");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("verified");
    // The first four rows send a correct request, so verification holds and only the reply code
    // varies.
    QTest::newRow("rejected or failed") << 0x5B << kSocksRequest << false << hex("005b17e07f000001") << true;
    QTest::newRow("no IDENT") << 0x5C << kSocksRequest << false << hex("005c17e07f000001") << true;
    QTest::newRow("IDENT mismatch") << 0x5D << kSocksRequest << false << hex("005d17e07f000001") << true;
    QTest::newRow("rejected, proxy hangs up")
        << 0x5B << kSocksRequest << true << hex("005b17e07f000001") << true;
    // A granting scenario with a faulty request answers 0x5B and logs a fault instead of relaying.
    QTest::newRow("another user id") << 0x5A << hex("040117e07f00000162656e00") << false
                                     << hex("005b17e07f000001") << false;
    // The reply echoes the port bytes exactly as received, in their swapped order.
    QTest::newRow("port in little-endian order")
        << 0x5A << hex("0401e0177f000001616e6f6e796d6f757300") << false << hex("005be0177f000001") << false;
}

void BnlsSocksFakesTest::socksRejections() {
    QFETCH(int, code);
    QFETCH(QByteArray, request);
    QFETCH(bool, closeAfterReject);
    QFETCH(QByteArray, reply);
    QFETCH(bool, verified);
    FakeBncsServer bncs(BncsScenario{});
    Socks4Scenario scenario;
    scenario.replyCode = static_cast<std::uint8_t>(code);
    scenario.relayPort = bncs.port();
    scenario.closeAfterReject = closeAfterReject;
    FakeSocks4Server socks(scenario);
    RawClient client(RawClient::Framing::Raw);
    QVERIFY(client.connectTo(socks.port()));
    client.send(request);
    QCOMPARE(client.takeRaw(8), reply);
    QCOMPARE(socks.requestVerified(), verified);
    QCOMPARE(socks.faults().isEmpty(), verified);
    // No rejection opens the relay, so the BNCS fake never sees a connection.
    QCOMPARE(bncs.connectionCount(), 0);
    if (closeAfterReject) {
        QVERIFY(client.waitForClose());
    } else {
        // Without closeAfterReject, the proxy keeps the rejected client open until the client
        // itself hangs up.
        QVERIFY(socks.hasClient());
        QSignalSpy gone(&socks, &FakeSocks4Server::clientDisconnected);
        client.socket().disconnectFromHost();
        QVERIFY(gone.wait(10000));
    }
}

QTEST_GUILESS_MAIN(BnlsSocksFakesTest)
#include "loopback_bnls_socks_test.moc"
