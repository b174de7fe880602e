// Two whole bots, each logged on to its own loopback chat server, play a game: what one bot queues as a
// whisper, its server hands to the other bot as a whisper from it. Time runs on each bot's virtual clock.
#include <QTest>
#include <string>
#include <vector>

#include "app/quota_bot.h"
#include "extras/rps/rps_game.h"
#include "fakes/loopback/wire.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

struct Player {
    explicit Player(const std::string& name) : name(name) {
        q.server->scenario().enforceQuota = false;
        q.server->scenario().uniqueName = name;
    }
    std::string name;
    QuotaBot q;
    RpsTable& game() { return q.bot->gameTable(); }
    bool logged(const RpsLogPiece& piece) {
        const auto& log = game().log();
        return std::find(log.begin(), log.end(), piece) != log.end();
    }
};

// Whispers ("/m name text") that one server reads reach the other bot; the sender sees them as sent.
void relay(Player& from, Player& to) {
    from.q.server->onPacket(0x0E, [&from, &to](const QByteArray& body) {
        const std::string line = WireReader(body).ntString();
        const std::string prefix = "/m " + to.name + " ";
        if (line.rfind(prefix, 0) != 0) return;
        const std::string text = line.substr(prefix.size());
        to.q.server->sendChatEvent(4, 0, 0, from.name, text);
        from.q.server->sendChatEvent(10, 0, 0, to.name, text);
    });
}

// Both clocks move on until `done`, letting the sockets carry what the queues send.
template <typename Done>
bool runUntil(Player& a, Player& b, Done done) {
    for (int step = 0; step < 600; ++step) {
        if (done()) return true;
        a.q.clock.advance(100);
        b.q.clock.advance(100);
        QTest::qWait(2);
    }
    return done();
}

}  // namespace

class RpsLoopbackTest : public QObject {
    Q_OBJECT

  private slots:
    void twoBotsPlayAGame() {
        Player alpha("Alpha"), beta("Beta");
        relay(alpha, beta);
        relay(beta, alpha);
        QVERIFY2(alpha.q.logOn("", "CommandMode=2\r\n"), alpha.q.console().c_str());
        QVERIFY2(beta.q.logOn("", "CommandMode=2\r\n"), beta.q.console().c_str());
        QCOMPARE(alpha.q.bot->chat().BotName, std::string("Alpha"));

        alpha.game().setOpponent("Beta");
        alpha.game().invite();
        QVERIFY2(runUntil(alpha, beta, [&] { return beta.game().opponent() == "Alpha"; }),
                 beta.q.console().c_str());

        // Beta's move comes first; Alpha's result waits for Alpha's own move.
        beta.game().play(RpsMove::Rock);
        QVERIFY(runUntil(alpha, beta, [&] { return alpha.game().TheyPlayed(); }));
        QVERIFY(alpha.game().movesEnabled());
        alpha.game().play(RpsMove::Scissors);
        const RpsLogPiece lost{"\r\nYour opponent played rock. Rock beats Scissors. You Lose.", 0x0000FF};
        const RpsLogPiece won{"\r\nYour opponent played Scissors. Rock beats Scissors. You Win.", 0x00FF00};
        QVERIFY(runUntil(alpha, beta, [&] { return alpha.logged(lost) && beta.logged(won); }));
        QVERIFY(alpha.game().movesEnabled() && beta.game().movesEnabled());

        // The markers were game whispers: neither bot showed them as whispers from the other.
        QVERIFY2(alpha.q.console().find("<From Beta>") == std::string::npos, alpha.q.console().c_str());
        QVERIFY2(beta.q.console().find("<From Alpha>") == std::string::npos, beta.q.console().c_str());

        // Beta leaves the game; Alpha is told and its box empties.
        beta.game().windowClosed();
        QVERIFY(runUntil(alpha, beta, [&] { return alpha.game().opponent().empty(); }));
        QVERIFY(alpha.logged({"\r\nOpponent Quit.", 0xFFFFFF}));
        QVERIFY2(alpha.q.server->faults().isEmpty(), qPrintable(alpha.q.server->faults().join("; ")));
        QVERIFY2(beta.q.server->faults().isEmpty(), qPrintable(beta.q.server->faults().join("; ")));
    }
};

QTEST_MAIN(RpsLoopbackTest)
#include "rps_loopback_test.moc"
