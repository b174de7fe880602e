// The outgoing queue against a chat server that enforces its own line quota, over real loopback sockets:
// the connection manager logs on with local hashing, the queue sends through it, and time runs on the
// virtual clock, which the fake server reads too, so a minute of pacing takes a moment.
#include <QTest>
#include <string>
#include <vector>

#include "../core/console_harness.h"
#include "app/qt_transport.h"
#include "bnet/connection_manager.h"
#include "channel/outgoing_queue.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "fakes/fake_host_lookup.h"
#include "fakes/fake_transport.h"
#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/starcraft_scenario.h"
#include "fakes/server_quota.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

constexpr int kWaitMs = 15000;
using Lines = std::vector<std::string>;

// What the channel layer would do with these events: the quota texts go to the queue.
struct ChannelStandIn : ChatEventHandler, SessionEvents {
    void onChatEvent(const ChatEvent& e) override {
        if (e.id == static_cast<uint32_t>(ChatEventId::ChannelEntered)) inChannel = true;
        if (e.id != static_cast<uint32_t>(ChatEventId::Error)) return;
        ++errors;
        if (queue) queue->onServerError(e.text);
    }
    void OnEnterChat(uint32_t, const std::string&, const std::string&, const std::string&) override {}
    void logonStarted(const Product&) override {}
    void chatEntered() override {
        if (queue) queue->resetCreditTick();
    }
    void sessionEnded() override { ++sessionsEnded; }
    bool otherPacket(uint8_t, Packet&) override { return false; }

    OutgoingQueue* queue = nullptr;
    bool inChannel = false;
    size_t errors = 0;
    int sessionsEnded = 0;
};

// Counts what the queue hands to the connection, to know when the server has seen all of it.
struct CountedConnection : ChatConnection {
    explicit CountedConnection(ChatConnection& c) : inner(c) {}
    void Send(std::string_view line) override {
        ++sent;
        inner.Send(line);
    }
    const Product& product() const override { return inner.product(); }
    ChatConnection& inner;
    size_t sent = 0;
};

struct LoopbackQueue : ConsoleHarness {
    QtTransport bnet;
    FakeTransport bnls;
    FakeHostLookup lookups;
    ChatState chat;
    BotConfig config;
    keyhash::KeyHashLibrary keys;
    ChannelStandIn channel;
    IniFiles ini{folder};
    Settings settingsFile{settings, folder, ini, console, desktop};
    Profiles profiles{config, settings, folder, ini, console, settingsFile};
    ConnectionManager connection{{bnet, bnls, clock, clock, console, desktop, settings, config, chat, keys,
                                  folder, lookups, channel, channel}};
    CountedConnection counted{connection};
    NoScriptsYet scripts;
    OutgoingQueue queue{{counted, chat, console, clock, clock, settings, config, ini, scripts,
                         [](uint32_t) { return 500u; }}};

    LoopbackQueue() { channel.queue = &queue; }

    // Logs on to `server` with the profile's extra keys; true once the bot is in its channel.
    bool logOn(FakeBncsServer& server, const std::string& profileKeys) {
        dir.write("profiles/Test.ini", std::string("[Config]\r\nserver=127.0.0.1\r\nhome=Quarvel Test\r\n") +
                                           kStarcraftProfile + profileKeys);
        profiles.LoadConfig("Test.ini");
        connection.setPorts(server.port(), 0);
        connection.Connect();
        return QTest::qWaitFor([&] { return chat.ChatReady && channel.inChannel; }, kWaitMs);
    }
    // Lets the sockets carry what was sent: the server has read every line and the bot every answer.
    bool settle(const FakeBncsServer& server) {
        return QTest::qWaitFor(
            [&] {
                return server.quotaDisconnects() > 0 || (server.chatLines().size() == counted.sent &&
                                                         channel.errors == server.quotaErrors().size());
            },
            kWaitMs);
    }
    // Runs virtual time in steps of 100 ms until the server has let `lines` through.
    bool runUntilAccepted(const FakeBncsServer& server, size_t lines) {
        for (int step = 0; step < 2000; ++step) {
            if (!settle(server)) return false;
            if (server.acceptedLines().size() >= lines || server.quotaDisconnects() > 0) return true;
            clock.advance(100);
        }
        return false;
    }
    std::string transcript() const {
        std::string all;
        for (const auto& t : view.texts()) all += t + "\n";
        return all;
    }
};

BncsScenario quotaServer(LoopbackQueue& bot) {
    BncsScenario s = starcraftScenario(bot.dir);
    s.enforceQuota = true;
    // The server's seconds start elsewhere than ours.
    s.quotaClock = [&bot] { return uint64_t{bot.clock.tickCount()} + 700; };
    return s;
}

}  // namespace

class QuotaLoopbackTest : public QObject {
    Q_OBJECT

  private slots:
    void allGreetingsArrive_data() {
        QTest::addColumn<QString>("profileKeys");
        QTest::addColumn<int>("drops");
        QTest::newRow("quota in the profile")
            << "quotalines=5\r\nquotaseconds=5\r\nquotawrap=40\r\nquotamaxline=200\r\n"
            << 0;
        // By the credit: under the quota's pacing the drop would also switch the pacing.
        QTest::newRow("quota found on the server") << "pacing=credit\r\n" << 1;
    }
    void allGreetingsArrive() {
        QFETCH(QString, profileKeys);
        QFETCH(int, drops);
        LoopbackQueue bot;
        FakeBncsServer server(quotaServer(bot));
        QVERIFY2(bot.logOn(server, profileKeys.toStdString()), bot.transcript().c_str());

        for (const std::string& g : tenGreetings()) bot.queue.QueueLine(g, 1);
        QVERIFY2(bot.runUntilAccepted(server, 10), bot.transcript().c_str());

        QCOMPARE(server.acceptedLines(), tenGreetings());
        QCOMPARE(server.quotaErrors().size(), static_cast<size_t>(drops));
        QCOMPARE(server.quotaDisconnects(), 0);
        QCOMPARE(server.connectionCount(), 1);
        QCOMPARE(bot.channel.sessionsEnded, 0);
        const bool noticed = bot.transcript().find(
                                 "[Bot] The server limits how fast lines may come: quota limiter on (5 "
                                 "units in 5 seconds, 40 characters a unit, lines up to 200 "
                                 "characters).") != std::string::npos;
        QCOMPARE(noticed, drops > 0);
        QVERIFY2(server.faults().isEmpty(), qPrintable(server.faults().join("; ")));
    }

    void longTalkAndWhispersAreSplit() {
        LoopbackQueue bot;
        FakeBncsServer server(quotaServer(bot));
        QVERIFY2(bot.logOn(server, "quotalines=5\r\nquotaseconds=5\r\nquotawrap=40\r\nquotamaxline=200\r\n"),
                 bot.transcript().c_str());
        std::string talk;
        for (int i = 0; talk.size() < 230; ++i) talk += "word" + std::to_string(i) + " ";
        talk.pop_back();
        bot.queue.QueueLine(talk, 1);
        bot.queue.QueueLine("/w Friend " + talk, 1);
        QVERIFY2(bot.runUntilAccepted(server, 4), bot.transcript().c_str());

        const Lines& got = server.acceptedLines();
        QCOMPARE(got.size(), size_t{4});
        QCOMPARE(got[0] + " " + got[1], talk);
        QVERIFY(got[2].rfind("/w Friend ", 0) == 0 && got[3].rfind("/w Friend ", 0) == 0);
        QCOMPARE(got[2] + " " + got[3].substr(10), "/w Friend " + talk);
        for (const std::string& line : got) QVERIFY(line.size() <= 160);
        QVERIFY(server.quotaErrors().empty());
        QCOMPARE(server.quotaDisconnects(), 0);
    }
};

QTEST_GUILESS_MAIN(QuotaLoopbackTest)
#include "quota_loopback_test.moc"
