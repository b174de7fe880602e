// The whole bot over real sockets against the open chat server: every scenario checks what the other users
// of the channel see, not only what the bot itself reports.

#include <utility>

#include "realserver/real_server_harness.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

class EveryProduct : public RealServerTest, public ::testing::WithParamInterface<ProductLogon> {};

// A new account for each product, logged on and seen joining the home channel by a user already there.
TEST_P(EveryProduct, CreatesItsAccountAndJoinsHome) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto watcher = observer("Watcher");
    ASSERT_NO_FATAL_FAILURE(logOnBot(GetParam()));
    const std::string name = GetParam().botName;
    EXPECT_TRUE(watcher->waitFor("1002 JOIN " + name)) << watcher->transcript();
    bot->bot->sendLine("hello from " + name);
    EXPECT_TRUE(watcher->waitFor("1005 TALK " + name)) << watcher->transcript();
    EXPECT_TRUE(watcher->saw("\"hello from " + name + "\"")) << watcher->transcript();
}

INSTANTIATE_TEST_SUITE_P(RealServer, EveryProduct, ::testing::ValuesIn(kBotProducts),
                         [](const auto& info) { return std::string(info.param.code); });

TEST_F(RealServerTest, TalkEmoteAndWhispersBothWays) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto watcher = observer("Watcher");
    ASSERT_NO_FATAL_FAILURE(logOnBot(kStarcraft));
    const std::string bot_ = kStarcraft.botName;

    bot->bot->sendLine("Good evening, channel");
    ASSERT_TRUE(watcher->waitFor("1005 TALK " + bot_)) << watcher->transcript();
    EXPECT_TRUE(watcher->saw("\"Good evening, channel\""));

    bot->bot->sendLine("/me waves to everyone");
    EXPECT_TRUE(watcher->waitFor("1023 EMOTE " + bot_)) << watcher->transcript() << bot->console();
    EXPECT_TRUE(watcher->saw("\"waves to everyone\""));

    bot->bot->sendLine("/w Watcher a word in private");
    EXPECT_TRUE(watcher->waitFor("1004 WHISPER " + bot_)) << watcher->transcript() << bot->console();
    EXPECT_TRUE(watcher->saw("\"a word in private\""));

    // Talk, an emote and a whisper from the user, right after each other.
    watcher->say("hello bot");
    watcher->say("/me nods");
    watcher->say("/w " + bot_ + " psst 123");
    EXPECT_TRUE(watcher->waitFor("1010 WHISPER " + bot_)) << watcher->transcript();
    EXPECT_TRUE(waitForBotLine("hello bot")) << bot->console();
    EXPECT_TRUE(waitForBotLine("nods")) << bot->console();
    EXPECT_TRUE(waitForBotLine("psst 123")) << bot->console();
}

// The admin makes the bot an operator; the bot then kicks, bans and unbans a user, and the channel sees
// the server's own texts for each.
TEST_F(RealServerTest, OperatorKicksBansAndUnbans) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto admin = observer(kAdmin);
    auto victim = observer("Victim");
    ASSERT_NO_FATAL_FAILURE(logOnBot(kStarcraft));
    const std::string bot_ = kStarcraft.botName;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->roster.rows.size() == 3; }, 10000));

    admin->mark();
    admin->say("/op " + bot_);
    ASSERT_TRUE(admin->waitFor("1009 USER " + bot_)) << admin->transcript();

    // The user leaves the channel with the server's text to everyone, and the bot's roster drops him.
    const std::pair<std::string, std::string> removals[] = {
        {"/kick Victim go away", "Victim has been kicked by " + bot_ + " (go away)."},
        {"/ban Victim spam", "Victim has been banned by " + bot_ + " (spam)."},
    };
    bool victimIn = true;
    for (const auto& [command, text] : removals) {
        if (!std::exchange(victimIn, false)) {
            victim->say("/join " + std::string(kHome));
            ASSERT_TRUE(admin->waitFor("1002 JOIN Victim")) << admin->transcript();
        }
        admin->mark();
        bot->bot->sendLine(command);
        EXPECT_TRUE(admin->waitFor(text)) << command << "\n" << admin->transcript() << bot->console();
        EXPECT_TRUE(admin->waitFor("1003 LEAVE Victim")) << admin->transcript();
        EXPECT_TRUE(QTest::qWaitFor([&] { return bot->roster.rows.size() == 2; }, 10000)) << bot->console();
    }

    // Banned, the user cannot come back; unbanned, he can.
    victim->mark();
    victim->say("/join " + std::string(kHome));
    EXPECT_TRUE(victim->waitFor("1019 ERROR")) << victim->transcript();
    bot->bot->sendLine("/unban Victim");
    EXPECT_TRUE(waitForBotLine("Victim is no longer banned from this channel.")) << bot->console();
    admin->mark();
    victim->say("/join " + std::string(kHome));
    EXPECT_TRUE(admin->waitFor("1002 JOIN Victim")) << admin->transcript();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bot->roster.rows.size() == 3; }, 10000)) << bot->console();
}

// A sweep asks the server who is in another channel and bans every user of its one-line answer.
TEST_F(RealServerTest, SweepBansEveryoneTheWhoAnswerNames) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto admin = observer(kAdmin);
    auto victim = observer("Victim", "Elsewhere");
    auto stray = observer("Stray", "Elsewhere");
    ASSERT_NO_FATAL_FAILURE(logOnBot(kStarcraft));
    const std::string bot_ = kStarcraft.botName;
    admin->say("/op " + bot_);
    ASSERT_TRUE(admin->waitFor("1009 USER " + bot_)) << admin->transcript();

    admin->mark();
    bot->bot->sendLine("/sweepban Elsewhere");
    EXPECT_TRUE(admin->waitFor("Victim has been banned by " + bot_)) << admin->transcript() << bot->console();
    EXPECT_TRUE(admin->waitFor("Stray has been banned by " + bot_)) << admin->transcript() << bot->console();
    // The users of the other channel can no longer come in.
    stray->mark();
    stray->say("/join " + std::string(kHome));
    EXPECT_TRUE(stray->waitFor("1019 ERROR")) << stray->transcript();
}

// Ten users arrive at once and each gets a long greeting, then a long answer goes out in pieces: the
// server's line quota never closes the bot's connection and the channel sees every line.
TEST_F(RealServerTest, LongGreetingsAndAnswerStayWithinTheLineQuota) {
    for (int i = 1; i <= 10; ++i)
        server->seedAccount("Visitor" + std::string(i < 10 ? "0" : "") + std::to_string(i), kWatcherPassword);
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto watcher = observer("Watcher");
    const std::string padding(90, '.');
    ASSERT_NO_FATAL_FAILURE(
        logOnBot(kStarcraft, "[GreetIdle]\r\nGreetOn=True\r\nGreetMsg=Welcome ^U! " + padding + "\r\n",
                 "quotalines=5\r\nquotaseconds=5\r\nquotawrap=40\r\nquotamaxline=200\r\n"));
    const std::string bot_ = kStarcraft.botName;

    std::vector<std::unique_ptr<ChatObserver>> visitors;
    for (int i = 1; i <= 10; ++i)
        visitors.push_back(observer("Visitor" + std::string(i < 10 ? "0" : "") + std::to_string(i)));
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "Visitor" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        EXPECT_TRUE(watcher->waitFor("\"Welcome " + name + "! " + padding + "\"", 120000))
            << watcher->transcript() << bot->console();
    }

    // A 300-character answer: the bot keeps its first 250 characters and sends them in pieces the server
    // takes (none over 200 characters).
    std::string answer;
    for (int i = 100; answer.size() < 300; ++i) answer += "w" + std::to_string(i) + " ";
    answer.resize(300);
    bot->bot->sendLine(answer);
    EXPECT_TRUE(watcher->waitFor("w149\"", 120000)) << watcher->transcript() << bot->console();
    for (size_t at = 0; at < 250;) {
        const size_t end = answer.find(' ', at);
        EXPECT_TRUE(watcher->saw(answer.substr(at, end - at))) << answer.substr(at, end - at);
        at = end + 1;
    }
    EXPECT_FALSE(watcher->saw("w150")) << watcher->transcript();
    EXPECT_FALSE(watcher->saw("line length quota")) << watcher->transcript();
    EXPECT_FALSE(watcher->saw("1003 LEAVE " + bot_)) << watcher->transcript();
    EXPECT_FALSE(botSaid("quota")) << bot->console();
    EXPECT_TRUE(bot->bot->chat().ChatReady);
}

// The server goes away and comes back; the bot logs on again by itself and is back in its channel.
TEST_F(RealServerTest, ReconnectsAfterTheServerRestarts) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logOnBot(kStarcraft));
    const std::string bot_ = kStarcraft.botName;
    const auto before = bot->view.texts();
    const auto joinsBefore =
        std::count(before.begin(), before.end(), std::string(">>Joined Channel: ") + kHome);
    ASSERT_TRUE(server->restart()) << server->log();
    auto watcher = observer("Watcher");
    EXPECT_TRUE(watcher->waitFor("1002 JOIN " + bot_, 120000)) << watcher->transcript() << bot->console();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto texts = bot->view.texts();
            return std::count(texts.begin(), texts.end(), std::string(">>Joined Channel: ") + kHome) >
                   joinsBefore;
        },
        10000))
        << bot->console();
}

}  // namespace
