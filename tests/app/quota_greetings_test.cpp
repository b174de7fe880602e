// The whole bot against a chat server that enforces its own line quota, over real loopback sockets: ten
// users join at once and every greeting must get through without the server closing the connection. Time
// runs on the virtual clock, which the fake server reads too, so a minute of pacing takes a moment.
#include <QTest>
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../channel/roster_harness.h"
#include "app/bot.h"
#include "app/qt_host_lookup.h"
#include "app/qt_transport.h"
#include "fakes/console_recorder.h"
#include "fakes/fake_desktop.h"
#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/starcraft_scenario.h"
#include "fakes/no_script_engine.h"
#include "fakes/server_quota.h"
#include "fakes/temp_folder.h"
#include "fakes/virtual_clock.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

constexpr int kWaitMs = 15000;
using Lines = std::vector<std::string>;

constexpr const char* kQuotaKeys = "quotalines=5\r\nquotaseconds=5\r\nquotawrap=40\r\nquotamaxline=200\r\n";
constexpr size_t kGreetingLength = 110;

std::string visitor(int i) { return "Visitor" + std::string(i < 10 ? "0" : "") + std::to_string(i); }

// "Welcome Visitor01! ...": every visitor's name has the same length, so every greeting has 110 characters.
constexpr size_t kPadding = kGreetingLength - std::string_view("Welcome Visitor01! ").size();
std::string greetingFor(const std::string& name) {
    return "Welcome " + name + "! " + std::string(kPadding, '.');
}
// The GreetMsg that makes them.
const std::string kGreetMsg = "Welcome ^U! " + std::string(kPadding, '.');

// Counts what the bot writes to the chat socket, to know when the server has read all of it.
struct CountingTransport : Transport {
    explicit CountingTransport(Transport& t) : inner(t) {}
    void setEvents(TransportEvents events) override { inner.setEvents(std::move(events)); }
    void connect(const std::string& host, uint16_t port) override { inner.connect(host, port); }
    void send(std::string_view bytes) override {
        written += bytes.size();
        inner.send(bytes);
    }
    void close() override { inner.close(); }
    SocketState state() const override { return inner.state(); }
    Transport& inner;
    size_t written = 0;
};

// A whole bot on the virtual clock and real sockets, logged on to a quota-enforcing server.
struct QuotaBot {
    TempFolder dir;
    VirtualClock clock;
    ConsoleRecorder view;
    FakeDesktop desktop;
    FakeHttp http;
    QtTransport socket;
    CountingTransport bnet{socket};
    QtTransport bnls;
    QtHostLookup hostLookup;
    NoScriptEngine scripts;
    RecordingSink roster;
    std::unique_ptr<FakeBncsServer> server;
    std::unique_ptr<Bot> bot;

    QuotaBot() {
        BncsScenario s = starcraftScenario(dir);
        s.enforceQuota = true;
        // The server's seconds start elsewhere than ours.
        s.quotaClock = [this] { return uint64_t{clock.tickCount()} + 700; };
        server = std::make_unique<FakeBncsServer>(s);
    }
    ~QuotaBot() {
        if (bot) bot->shutdown();
    }

    // Starts the bot with the profile's extra keys and logs on; true once it is in its channel.
    bool logOn(const std::string& profileKeys) {
        const std::string greet = "[GreetIdle]\r\nGreetOn=True\r\nGreetMsg=" + kGreetMsg + "\r\n";
        dir.write("settings.ini",
                  "[Options]\r\nGetNews=False\r\nStartStatus=1\r\nProfile=Test.ini\r\n" + greet);
        dir.write("profiles/Test.ini", std::string("[Config]\r\nserver=127.0.0.1\r\nhome=Quarvel Test\r\n") +
                                           kStarcraftProfile + profileKeys);
        bot = std::make_unique<Bot>(
            BotPorts{clock, clock, view, desktop, http, bnet, bnls, hostLookup, roster, std::cerr, scripts},
            dir.path(), BotOptions{{}, server->port(), 0});
        bot->Load();
        bot->mnuConnect();
        return QTest::qWaitFor([&] { return bot->chat().ChatReady && !roster.rows.empty(); }, kWaitMs);
    }

    // The number of the server's quota texts the bot has shown, one for each error event it handled.
    size_t quotaErrorsSeen() const {
        const auto t = view.texts();
        return static_cast<size_t>(std::count_if(t.begin(), t.end(), [](const std::string& line) {
            return line == ServerQuota::kMessageQuota || line == ServerQuota::kLineTooLong ||
                   line == ServerQuota().commandQuotaText();
        }));
    }
    // Lets the sockets carry what was sent: the server has read every byte and the bot every error event.
    bool settle() const {
        return QTest::qWaitFor(
            [&] {
                if (server->quotaDisconnects() > 0) return true;
                size_t read = 1;  // the protocol byte
                for (const ReceivedPacket& p : server->received())
                    read += 4 + static_cast<size_t>(p.body.size());
                return read == bnet.written && quotaErrorsSeen() == server->quotaErrors().size();
            },
            kWaitMs);
    }
    // Runs virtual time in steps of 100 ms until the server has let `lines` through.
    bool runUntilAccepted(size_t lines) {
        for (int step = 0; step < 3000; ++step) {
            if (!settle()) return false;
            if (server->acceptedLines().size() >= lines || server->quotaDisconnects() > 0) return true;
            clock.advance(100);
        }
        return false;
    }
    std::string console() const {
        std::string all;
        for (const auto& t : view.texts()) all += t + "\n";
        return all;
    }
};

}  // namespace

class QuotaGreetingsTest : public QObject {
    Q_OBJECT

  private slots:
    void tenGreetingsArriveInOrder_data() {
        QTest::addColumn<QString>("profileKeys");
        QTest::addColumn<int>("drops");
        QTest::newRow("quota in the profile") << kQuotaKeys << 0;
        QTest::newRow("quota found on the server") << "" << 1;
    }
    void tenGreetingsArriveInOrder() {
        QFETCH(QString, profileKeys);
        QFETCH(int, drops);
        QuotaBot q;
        // Ten users join in quick succession, right after the bot's own channel join.
        q.server->onPacket(0x0C, [&q](const QByteArray&) {
            for (int i = 1; i <= 10; ++i)
                q.server->sendChatEvent(2, 0, 40 + i, visitor(i), "RATS 0 0 0 0 0 0 0 0 RATS");
        });
        QVERIFY2(q.logOn(profileKeys.toStdString()), q.console().c_str());
        QVERIFY2(QTest::qWaitFor([&] { return q.roster.rows.size() == 11; }, kWaitMs), q.console().c_str());
        QVERIFY2(q.runUntilAccepted(10), q.console().c_str());

        Lines expected;
        for (int i = 1; i <= 10; ++i) expected.push_back(greetingFor(visitor(i)));
        QCOMPARE(q.server->acceptedLines(), expected);
        QCOMPARE(q.server->quotaErrors().size(), static_cast<size_t>(drops));
        QCOMPARE(q.server->quotaDisconnects(), 0);
        QCOMPARE(q.server->connectionCount(), 1);
        QVERIFY(q.server->hasClient());
        // The first drop shows the server's quota: from there on it alone paces the lines.
        const bool noticed = q.console().find(
                                 "[Bot] The server keeps a line quota of its own: lines go out at its "
                                 "pace (5 units in 5 seconds, 40 characters a unit, lines up to 200 "
                                 "characters).") != std::string::npos;
        QCOMPARE(noticed, drops > 0);
        QVERIFY2(q.server->faults().isEmpty(), qPrintable(q.server->faults().join("; ")));
    }

    // The owner types a long line and a long whisper: the queue cuts each to 250 characters, and the
    // limiter splits them at blanks into pieces the server takes, the whisper's on "/w Friend ".
    void longInputIsSplit_data() {
        QTest::addColumn<QString>("profileKeys");
        QTest::newRow("quota in the profile") << kQuotaKeys;
        QTest::newRow("quota found on the server") << "";
    }
    void longInputIsSplit() {
        QFETCH(QString, profileKeys);
        QuotaBot q;
        QVERIFY2(q.logOn(profileKeys.toStdString()), q.console().c_str());
        std::string talk;
        for (int i = 0; talk.size() < 400; ++i) talk += "word" + std::to_string(i) + " ";
        talk.pop_back();
        const auto cut = [](std::string s) {
            s.resize(250);
            while (s.back() == ' ') s.pop_back();
            return s;
        };
        q.bot->inputLine(talk);
        q.bot->inputLine("/w Friend " + talk);
        QVERIFY2(q.runUntilAccepted(4), q.console().c_str());

        const Lines& got = q.server->acceptedLines();
        QCOMPARE(got.size(), size_t{4});
        QCOMPARE(got[0] + " " + got[1], cut(talk));
        QVERIFY(got[2].starts_with("/w Friend ") && got[3].starts_with("/w Friend "));
        QCOMPARE(got[2] + " " + got[3].substr(10), cut("/w Friend " + talk));
        for (const std::string& line : got)
            QVERIFY(ServerQuota::units(line.size()) < ServerQuota::kUnitsDropped);
        QCOMPARE(q.server->quotaDisconnects(), 0);
        QCOMPARE(q.server->connectionCount(), 1);
        QVERIFY2(q.server->faults().isEmpty(), qPrintable(q.server->faults().join("; ")));
    }
};

QTEST_GUILESS_MAIN(QuotaGreetingsTest)
#include "quota_greetings_test.moc"
