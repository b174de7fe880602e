// The whole bot against a chat server that enforces its own line quota, over real loopback sockets: ten
// users join at once and every greeting must get through without the server closing the connection. Time
// runs on the virtual clock, which the fake server reads too, so a minute of pacing takes a moment.
#include <QTest>
#include <string>
#include <vector>

#include "quota_bot.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

constexpr int kWaitMs = kQuotaBotWaitMs;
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
std::string greetSettings() { return "[GreetIdle]\r\nGreetOn=True\r\nGreetMsg=" + kGreetMsg + "\r\n"; }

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
        QVERIFY2(q.logOn(profileKeys.toStdString(), greetSettings()), q.console().c_str());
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
                                 "[Bot] The server keeps its own line limit: lines go out at its "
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
        QVERIFY2(q.logOn(profileKeys.toStdString(), greetSettings()), q.console().c_str());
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
