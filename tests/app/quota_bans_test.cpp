// The whole bot, a channel operator, against a server that enforces its own line quota: twelve users whose
// names match a tagban join 0.2 s apart. Paced by the server's quota the channel is clean within 13 s of the
// first join; paced by the send credit it takes its old time. No line is dropped either way.
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "quota_bot.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

constexpr int kJoiners = 12;
constexpr uint32_t kJoinEveryMs = 200;
constexpr uint32_t kChannelOperator = 0x02;

std::string joiner(int i) { return "Spammer" + std::string(i < 10 ? "0" : "") + std::to_string(i); }

struct Sent {
    uint32_t at;
    std::string line;
};

struct BannedFlood {
    QuotaBot q;
    std::vector<Sent> lines;  // every chat line the server read, at the virtual time it arrived
    uint32_t firstJoin = 0;

    // Logs on as a channel operator with a tagban on "spammer*"; an open-family server greets as its kind.
    bool logOn(const std::string& profileKeys, bool openWelcome) {
        q.dir.write("banlist.txt", "");  // the tagbans load after the shitlist
        q.dir.write("tagbans.txt", "spammer*\r\n");
        q.server->scenario().selfFlags = kChannelOperator;
        if (openWelcome)
            q.server->onPacket(0x0A, [this](const QByteArray&) {
                q.server->sendChatEvent(19, 0, 0, "", "Hello QuarvelBot, welcome to Quarvel Test Realm!");
            });
        q.server->onPacket(0x0E, [this](const QByteArray& body) {
            lines.push_back({q.clock.tickCount(), body.left(body.size() - 1).toStdString()});
        });
        return q.logOn(profileKeys, "");
    }
    // Lets the credit of entering the channel drain, then the joins come while time runs in 100 ms steps.
    bool floodAndWait(uint32_t totalMs) {
        for (int step = 0; step < 30; ++step) {
            if (!q.settle()) return false;
            q.clock.advance(100);
        }
        firstJoin = q.clock.tickCount();
        int joined = 0;
        for (uint32_t t = 0; t < totalMs; t += 100) {
            if (t % kJoinEveryMs == 0 && joined < kJoiners)
                q.server->sendChatEvent(2, 0, 40, joiner(++joined), "RATS 0 0 0 0 0 0 0 0 RATS");
            if (!QTest::qWaitFor([&] { return q.roster.rows.size() >= static_cast<size_t>(1 + joined); },
                                 kQuotaBotWaitMs))
                return false;
            if (!q.settle()) return false;
            q.clock.advance(100);
        }
        return q.settle();
    }
    // When the last of the twelve was banned, from the first join; -1 while one is missing.
    int64_t lastBanAfter() const {
        int64_t last = -1;
        for (int i = 1; i <= kJoiners; ++i) {
            int64_t at = -1;
            for (const Sent& s : lines)
                if (s.line.starts_with("/ban " + joiner(i) + " ")) at = s.at;
            if (at < 0) return -1;
            last = std::max(last, at - int64_t{firstJoin});
        }
        return last;
    }
};

}  // namespace

class QuotaBansTest : public QObject {
    Q_OBJECT

  private slots:
    void twelveTagbannedJoins_data() {
        QTest::addColumn<QString>("profileKeys");
        QTest::addColumn<bool>("openWelcome");
        QTest::addColumn<bool>("byQuota");
        QTest::newRow("auto, the server greets as the open family") << "" << true << true;
        QTest::newRow("quota") << "pacing=quota\r\n" << false << true;
        QTest::newRow("credit") << "pacing=credit\r\n" << true << false;
    }
    void twelveTagbannedJoins() {
        QFETCH(QString, profileKeys);
        QFETCH(bool, openWelcome);
        QFETCH(bool, byQuota);
        BannedFlood f;
        QVERIFY2(f.logOn(profileKeys.toStdString(), openWelcome), f.q.console().c_str());
        QVERIFY2(f.q.bot->chat().HaveOps, f.q.console().c_str());
        QVERIFY2(f.floodAndWait(60000), f.q.console().c_str());

        const int64_t last = f.lastBanAfter();
        std::printf("[ pacing   ] %s: last ban %lld ms after the first join\n", QTest::currentDataTag(),
                    static_cast<long long>(last));
        QVERIFY2(last >= 0, f.q.console().c_str());
        if (byQuota)
            QVERIFY2(last <= 13000, qPrintable(QString::number(last)));
        else
            QVERIFY2(last > 30000, qPrintable(QString::number(last)));
        QVERIFY(f.q.server->quotaErrors().empty());
        QCOMPARE(f.q.server->quotaDisconnects(), 0);
        QCOMPARE(f.q.server->connectionCount(), 1);
        QVERIFY(f.q.server->hasClient());
        QVERIFY2(f.q.server->faults().isEmpty(), qPrintable(f.q.server->faults().join("; ")));
    }
};

QTEST_GUILESS_MAIN(QuotaBansTest)
#include "quota_bans_test.moc"
