// Twelve users whose names match a tagban join the bot's channel 0.2 s apart on the open chat server, whose
// greeting shows its kind. Paced by the server's quota (`auto` switches to it) the channel is clean within
// 13 s of the first join; paced by the send credit it takes its old time. Either way the bot is never
// disconnected and never sees a quota error.
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "realserver/real_server_harness.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

constexpr int kJoiners = 12;
constexpr int kJoinEveryMs = 200;

std::string spammer(int i) { return "Spammer" + std::string(i < 10 ? "0" : "") + std::to_string(i); }

struct PacingRow {
    const char* key;  // the profile's pacing
    bool byQuota;     // the quota's pace, or the credit's
};
void PrintTo(const PacingRow& p, std::ostream* os) { *os << p.key; }

class TagbanFlood : public RealServerTest, public ::testing::WithParamInterface<PacingRow> {};

TEST_P(TagbanFlood, EveryJoinerIsBannedAtThePacingsRate) {
    for (int i = 1; i <= kJoiners; ++i) server->seedAccount(spammer(i), kWatcherPassword);
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto admin = observer(kAdmin);
    std::vector<std::unique_ptr<ChatObserver>> joiners;
    for (int i = 1; i <= kJoiners; ++i) {
        joiners.push_back(std::make_unique<ChatObserver>());
        ASSERT_TRUE(joiners.back()->logOn(server->port(), spammer(i), kWatcherPassword))
            << joiners.back()->transcript();
    }
    ASSERT_NO_FATAL_FAILURE(logOnBot(kStarcraft, "", std::string("pacing=") + GetParam().key + "\r\n"));
    const std::string bot_ = kStarcraft.botName;
    bot->bot->inputLine("/tagban spammer*");
    ASSERT_TRUE(waitForBotLine("[spammer*] added to tagbans.")) << bot->console();
    admin->say("/op " + bot_);
    ASSERT_TRUE(admin->waitFor("1009 USER " + bot_)) << admin->transcript();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->bot->chat().HaveOps; }, 10000)) << bot->console();
    const bool switched = botSaid("[Bot] The server keeps its own line limit");
    EXPECT_EQ(switched, std::string(GetParam().key) == "auto") << bot->console();

    admin->mark();
    const size_t consoleBefore = bot->view.texts().size();
    QElapsedTimer sinceFirstJoin;
    sinceFirstJoin.start();
    for (auto& j : joiners) {
        j->say("/join " + std::string(kHome));
        QTest::qWait(kJoinEveryMs);
    }
    const auto allBanned = [&] {
        for (int i = 1; i <= kJoiners; ++i)
            if (!admin->saw(spammer(i) + " has been banned by " + bot_)) return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(allBanned, 90000)) << admin->transcript() << bot->console();
    const qint64 took = sinceFirstJoin.elapsed();
    std::printf("[ pacing   ] %s: all %d banned %lld ms after the first join\n", GetParam().key, kJoiners,
                static_cast<long long>(took));
    if (GetParam().byQuota)
        EXPECT_LE(took, 13000);
    else
        EXPECT_GT(took, 30000);

    EXPECT_TRUE(bot->bot->chat().ChatReady);
    const std::vector<std::string> shown = bot->view.texts();
    for (size_t i = consoleBefore; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].find("BNET: Disconnected"), std::string::npos) << shown[i];
        EXPECT_EQ(shown[i].find("quota has been exceeded"), std::string::npos) << shown[i];
        EXPECT_EQ(shown[i].find("too quickly and risk being disconnected"), std::string::npos) << shown[i];
    }
    EXPECT_TRUE(server->running());
}

INSTANTIATE_TEST_SUITE_P(RealServer, TagbanFlood,
                         ::testing::Values(PacingRow{"auto", true}, PacingRow{"credit", false}),
                         [](const auto& info) { return std::string(info.param.key); });

}  // namespace
