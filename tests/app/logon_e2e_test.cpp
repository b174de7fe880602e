// Whole logons over real loopback sockets against the fake chat, BNLS and SOCKS4 servers.
#include <QTest>
#include <algorithm>
#include <iostream>
#include <memory>

#include "app/bot.h"
#include "app/qt_clock.h"
#include "app/qt_host_lookup.h"
#include "app/qt_timers.h"
#include "app/qt_transport.h"
#include "fakes/console_recorder.h"
#include "fakes/fake_desktop.h"
#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/fake_bnls_server.h"
#include "fakes/loopback/fake_socks4_server.h"
#include "fakes/loopback/starcraft_scenario.h"
#include "fakes/no_script_engine.h"
#include "fakes/temp_folder.h"
#include "live_bot.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

// Each wait passes as soon as its condition holds and fails only after 15 seconds on the loopback
// event loop, so a slow machine delays a test without failing it.
constexpr int kWaitMs = 15000;

// A Frozen Throne bot of the account QuarvelBot that hashes through the BNLS server.
BncsScenario frozenThroneScenario() {
    // The tests take this scenario and then change fields such as accountExists or openFamily
    // before they build the fake server from it.
    BncsScenario s;
    s.product = "W3XP";
    s.accountName = "QuarvelBot";
    s.password = "Sesame";
    s.cdKeys = {"922X947Y4EEHVHJ7DXFPW8X4NF", "G489ZV9YBGXJCJCYMD8E7NXMHV"};
    return s;
}

// The product is written as PX3W here while the scenario says W3XP. usebnls=True sends the hashing
// to the BNLS server, so every test using this profile also sets BNLSServer in the settings and
// passes a BNLS port in BotOptions.
constexpr const char* kFrozenThroneProfile =
    "username=QuarvelBot\r\npassword=Sesame\r\ncdkey=922X-947Y-4EEH-VHJ7-DXFP-W8X4-NF\r\n"
    "expkey=G489ZV9YBGXJCJCYMD8E7NXMHV\r\nproduct=PX3W\r\nusebnls=True\r\n";

}  // namespace

// Qt Test runs each private slot as its own test. Each one builds its own LiveBot, folder and fake
// servers, so no state carries over between them, and each ends with shutdown.
class LogonEndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    // Look-ups answer later on the event loop; cancelling or dropping one handle leaves the others running.
    void hostLookupsCancelOneAtATime() {
        QtHostLookup lookup;
        std::vector<std::string> answers;
        const auto record = [&answers](const char* name) {
            return [&answers, name](std::optional<Ipv4Address> a) {
                answers.push_back(
                    std::string(name) +
                    (a ? ":" + std::to_string((*a)[0]) + "." + std::to_string((*a)[3]) : ":none"));
            };
        };
        AsyncCall first = lookup.lookupIpv4("127.0.0.1", record("first"));
        AsyncCall second = lookup.lookupIpv4("127.0.0.2", record("second"));
        { AsyncCall dropped = lookup.lookupIpv4("127.0.0.3", record("dropped")); }
        // Nothing has answered yet, which shows that lookupIpv4 never calls back from inside the
        // call itself.
        QVERIFY(answers.empty());
        first.cancel();
        QVERIFY(QTest::qWaitFor([&] { return !answers.empty(); }, kWaitMs));
        // The extra 20 ms gives any late answer from the cancelled or dropped look-up time to
        // arrive, so the comparison would catch it.
        QTest::qWait(20);
        QCOMPARE(answers, std::vector<std::string>{"second:127.2"});
        second.cancel();  // after its answer: nothing to cancel, nothing breaks
    }

    void starcraftWithLocalHashingCreatesTheAccount() {
        LiveBot live;
        BncsScenario s = starcraftScenario(live.dir);
        // With no account, the first logon fails with result 0x01 and the bot must create the
        // account and log on again. The hasLine checks below follow that order. The odd ping value
        // must come back exactly once in pingReplies.
        s.accountExists = false;
        s.ping = 0x12345678;
        FakeBncsServer server(s);
        live.start("",
                   "username=QuarvelBot\r\npassword=Sesame\r\ncdkey=1234-5678-90123\r\nproduct=RATS\r\n"
                   "usebnls=False\r\n",
                   BotOptions{{}, server.port(), 0});
        live.bot->mnuConnect();

        // If the wait times out, the whole recorded console becomes the failure message.
        QVERIFY2(QTest::qWaitFor([&] { return live.bot->chat().ChatReady; }, kWaitMs),
                 live.console().c_str());
        QVERIFY(server.versionCheckVerified());
        QVERIFY(server.keyBlocksVerified());
        QVERIFY(server.accountCreationVerified());
        QVERIFY(server.passwordProofVerified());
        QCOMPARE(server.pingReplies(), std::vector<std::uint32_t>{0x12345678});
        QCOMPARE(server.joinedChannel(), std::string("Quarvel Test"));
        // Local version hashing is expected to fail on the scenario's files, and the bot must
        // carry on with the logon anyway.
        QVERIFY(live.hasLine("[Hash] Failed to calculate version hash/ExeInfo; proceeding anyway"));
        QVERIFY(live.hasLine("BNET: (0x3A-0x01) Login failed - account doesn't exist."));
        QVERIFY(live.hasLine("BNET: Account successfully created."));
        QVERIFY(live.hasLine("BNET: (0x3A-0x00) Login passed!"));
        // faults holds every protocol mismatch the fake server found; joined together they explain
        // a failure.
        QVERIFY2(server.faults().isEmpty(), qPrintable(server.faults().join("; ")));
        // The first channel sets the caption; a loopback server is of no known realm.
        QTRY_COMPARE(QString::fromStdString(live.desktop.titles.back()),
                     QString("Quarvel (Connected) - [RATS]QuarvelBot@ "));
        QVERIFY(live.hasLine(">>Joined Channel: Quarvel Test"));
        live.bot->shutdown();
    }

    // The open server family answers the account creation with the result alone.
    void starcraftCreatesItsAccountOnAnOpenFamilyServer() {
        LiveBot live;
        BncsScenario s = starcraftScenario(live.dir);
        s.accountExists = false;
        s.openFamily = true;
        FakeBncsServer server(s);
        live.start("", kStarcraftProfile, BotOptions{{}, server.port(), 0});
        live.bot->mnuConnect();

        QVERIFY2(QTest::qWaitFor([&] { return live.bot->chat().ChatReady; }, kWaitMs),
                 live.console().c_str());
        QVERIFY(server.accountCreated());
        // On the open family the creation reply is sent exactly once.
        QCOMPARE(server.sentCount(0x3D), 1);
        QVERIFY(live.hasLine("BNET: Account successfully created."));
        QVERIFY(live.hasLine(">>Joined Channel: Quarvel Test"));
        QVERIFY2(server.faults().isEmpty(), qPrintable(server.faults().join("; ")));
        live.bot->shutdown();
    }

    void refusedLogonShowsTheServersReason() {
        LiveBot live;
        BncsScenario s = starcraftScenario(live.dir);
        // Result 6 comes with a reason text. The bot must print that text next to the code instead
        // of the generic unknown-error line ruled out below.
        s.logonResult = 6;
        s.refusalReason = "This account is barred from bnet access.";
        FakeBncsServer server(s);
        live.start("", kStarcraftProfile, BotOptions{{}, server.port(), 0});
        live.bot->mnuConnect();
        const std::string line = "BNET: (0x3A-0x06) Login refused - This account is barred from bnet access.";
        QVERIFY2(QTest::qWaitFor([&] { return live.hasLine(line); }, kWaitMs), live.console().c_str());
        QVERIFY(!live.hasLine("BNET: Unknown account logon error!"));
        live.bot->shutdown();
    }

    void frozenThroneThroughBnlsWithNlsCreationAndEmail() {
        LiveBot live;
        BnlsScenario b;
        b.expectedProductId = 8;
        b.serverCode = 0x1A2B;  // asks the bot to authorise; its BNLS password is empty
        b.replyChunkSize = 3;   // BNLS packets arrive split too
        FakeBnlsServer bnls(b);
        BncsScenario s = frozenThroneScenario();
        s.accountExists = false;
        s.requestEmail = true;
        // The chat server expects exactly the checksum, version and exe info that the BNLS fake
        // hands out, so these checks pass only if the bot forwards the BNLS answers unchanged.
        s.expectedChecksum = b.checksum;
        s.expectedExeVersion = b.exeVersion;
        s.expectedExeInfo = b.exeInfo;
        s.replyChunkSize = 5;  // every reply arrives in pieces
        FakeBncsServer server(s);
        live.start("BNLSServer=127.0.0.1\r\n", kFrozenThroneProfile,
                   BotOptions{{}, server.port(), bnls.port()});
        live.bot->mnuConnect();

        QVERIFY2(QTest::qWaitFor([&] { return live.bot->chat().ChatReady; }, kWaitMs),
                 live.console().c_str());
        QVERIFY(bnls.versionCheckRequestVerified());
        QVERIFY(bnls.authorizeProofVerified());
        QVERIFY(live.hasLine("BNLS: Authorized!"));
        // The NLS revision is reported separately from chat readiness, so it gets a wait of its
        // own.
        QVERIFY(QTest::qWaitFor([&] { return bnls.nlsRevision().has_value(); }, kWaitMs));
        QCOMPARE(*bnls.nlsRevision(), 2u);
        QVERIFY2(bnls.faults().isEmpty(), qPrintable(bnls.faults().join("; ")));
        QVERIFY(server.versionCheckVerified());
        QVERIFY(server.keyBlocksVerified());
        QVERIFY(server.accountCreated());
        QVERIFY(server.nlsProofVerified());
        QVERIFY(live.hasLine("BNLS: Version check passed! (0x1A) Hashing CD-key..."));
        QVERIFY(live.hasLine("BNET: (0x52) Account created successfully!"));
        QVERIFY(live.hasLine("BNET: You have not yet set an e-mail for this account (0x54)"));
        // The owner answers the non-modal question later; chat did not wait for it.
        QCOMPARE(live.desktop.pendingInputs.size(), size_t{1});
        // Calling the stored callback stands for the owner typing an address. Registration then
        // happens asynchronously on the server.
        live.desktop.pendingInputs[0](std::string("owner@example.org"));
        QVERIFY(QTest::qWaitFor([&] { return server.emailRegistered(); }, kWaitMs));
        QCOMPARE(server.emailAddress(), std::string("owner@example.org"));
        QVERIFY2(server.faults().isEmpty(), qPrintable(server.faults().join("; ")));
        live.bot->shutdown();
    }

    // At its logon limit the open server family answers the logon with nothing at all.
    void unansweredLogonEndsTheAttempt() {
        LiveBot live;
        BncsScenario s = starcraftScenario(live.dir);
        s.answerLogon = false;
        FakeBncsServer server(s);
        live.start("", kStarcraftProfile, BotOptions{{}, server.port(), 0});
        live.bot->mnuConnect();
        // The server must have received the single 0x3A first; the next wait allows the bot's
        // logon timeout plus the usual margin.
        QVERIFY2(QTest::qWaitFor([&] { return server.count(0x3A) == 1; }, kWaitMs), live.console().c_str());
        const std::string line = "BNET: No answer to the logon within 30 seconds; disconnecting.";
        QVERIFY2(
            QTest::qWaitFor([&] { return live.hasLine(line); }, ConnectionManager::kLogonAnswerMs + kWaitMs),
            live.console().c_str());
        // The timeout must end in the bot closing the connection, not just printing the line.
        QVERIFY(QTest::qWaitFor([&] { return !server.hasClient(); }, kWaitMs));
        QVERIFY(!live.bot->chat().ChatReady);
        live.bot->shutdown();
    }

    // The open server family refuses an account that is already logged on with 0x53 result 1, so the bot
    // tries to create it and hears that it exists.
    void frozenThroneLogonRefusedForAnExistingAccount() {
        LiveBot live;
        BnlsScenario b;
        b.expectedProductId = 8;
        FakeBnlsServer bnls(b);
        BncsScenario s = frozenThroneScenario();
        // Result 1 on the open family makes the bot try to create the account. The checks below
        // require the specific refusal line, with neither a failed-creation nor an unknown-packet
        // line and no account created.
        s.nlsLogonResult = 1;
        s.openFamily = true;
        FakeBncsServer server(s);
        live.start("BNLSServer=127.0.0.1\r\n", kFrozenThroneProfile,
                   BotOptions{{}, server.port(), bnls.port()});
        live.bot->mnuConnect();
        const std::string line =
            "BNET: (0x52) The account already exists, but the server refused its logon (already logged on, "
            "too many logons, or barred).";
        QVERIFY2(QTest::qWaitFor([&] { return live.hasLine(line); }, kWaitMs), live.console().c_str());
        QVERIFY(!live.hasLine("BNET: (0x52) Failed to Create Account."));
        QVERIFY(!live.hasLine("BNET: Unknown packet ID:52"));
        QVERIFY(!server.accountCreated());
        live.bot->shutdown();
    }

    void throughTheSocksProxy() {
        LiveBot live;
        FakeBncsServer server(starcraftScenario(live.dir));
        Socks4Scenario p;
        // The proxy relays to the chat server's port, so the whole logon runs through the SOCKS4
        // proxy. The bot is given only the proxy's address and port in its settings.
        p.relayPort = server.port();
        FakeSocks4Server proxy(p);
        live.start("UseProxy=True\r\nProxy=127.0.0.1\r\nProxyPort=" + std::to_string(proxy.port()) + "\r\n",
                   "username=QuarvelBot\r\npassword=Sesame\r\ncdkey=1234567890123\r\nproduct=RATS\r\nusebnls="
                   "False\r\n");
        live.bot->mnuConnect();
        QVERIFY2(QTest::qWaitFor([&] { return live.bot->chat().ChatReady; }, kWaitMs),
                 live.console().c_str());
        QVERIFY(live.hasLine("SOCK: Connected!"));
        QVERIFY(live.hasLine("SOCKS request granted!"));
        QVERIFY(server.passwordProofVerified());
        live.bot->shutdown();
    }

    // Each row pairs a SOCKS4 reply code with the exact console line the bot must print, capitals
    // and all. socksRejections runs once per row.
    void socksRejections_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("failed") << 0x5B << "SOCKS request rejected or failed.";
        QTest::newRow("no ident")
            << 0x5C
            << "SOCKS request rejected because SOCKS server could not IDENT the client (not a "
               "public server?).";
        QTest::newRow("ident differs")
            << 0x5D
            << "SOCKS request rejected Because the client program and the IDENT report "
               "different IDs (why are you running a IDENT server?).";
    }
    void socksRejections() {
        QFETCH(int, code);
        QFETCH(QString, message);
        LiveBot live;
        // No chat server exists in this test, so the hash files are written directly; the proxy
        // refuses before any chat traffic takes place.
        writeHashFiles(live.dir);
        Socks4Scenario p;
        p.replyCode = static_cast<std::uint8_t>(code);
        FakeSocks4Server proxy(p);
        live.start("UseProxy=True\r\nProxy=127.0.0.1\r\nProxyPort=" + std::to_string(proxy.port()) + "\r\n",
                   "username=QuarvelBot\r\npassword=Sesame\r\ncdkey=1234567890123\r\nproduct=RATS\r\nusebnls="
                   "False\r\n");
        live.bot->mnuConnect();
        QVERIFY2(QTest::qWaitFor([&] { return live.hasLine(message.toStdString()); }, kWaitMs),
                 live.console().c_str());
        // A refusal must leave the chat socket closed and chat never ready.
        QCOMPARE(live.bnet.state(), SocketState::Closed);
        QVERIFY(!live.bot->chat().ChatReady);
        live.bot->shutdown();
    }
};

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(LogonEndToEndTest)
#include "logon_e2e_test.moc"
