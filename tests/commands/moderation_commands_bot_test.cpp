// The moderation commands inside the whole bot: a channel line comes in as a chat event packet and the
// ban leaves as a chat packet when the queue lets it.
#include <gtest/gtest.h>

#include "commands_bot_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

constexpr uint32_t kOps = 0x02;
constexpr const char* kStarcraft = "RATS 0 0 0 0 0 0 0 0 RATS";

// A bot with operator status in its home channel, with Mod (60) and Twin (60) there and someone (0).
struct OpBot {
    BotHarness h;

    OpBot() {
        logOnToChat(h, "", "\"Mod\",60,\"\",\"\"\r\n\"Twin\",60,\"\",\"\"\r\n");
        h.bnet.injectData(chatEvent(7, "QuarvelBot", "Home"));
        h.bnet.injectData(chatEvent(1, "QuarvelBot", kStarcraft, kOps));
        for (const char* name : {"Mod", "Twin", "someone"}) h.bnet.injectData(chatEvent(1, name, kStarcraft));
        h.clock.advance(60000);
        h.bnet.clearSent();
    }
    std::vector<std::string> chatLines() const { return sentChatLines(h); }
};

TEST(ModerationCommandsOnTheBot, ABanSaidInTheChannelGoesOutAfterThePacingAndSaysNothingMore) {
    OpBot b;
    ASSERT_TRUE(b.h.bot.chat().HaveOps);
    b.h.bnet.injectData(chatEvent(5, "Mod", "!ban someone spamming"));
    b.h.bnet.injectData(chatEvent(5, "Mod", "!ban Twin"));
    b.h.clock.advance(30000);
    EXPECT_EQ(b.chatLines(), (std::vector<std::string>{"/ban someone spamming",
                                                       "That user has higher access or is safelisted"}));
    // The silent ban adds nothing to the console beyond the line that asked for it.
    const std::vector<std::string> texts = b.h.view.texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"<Mod>!ban someone spamming", "<Mod>!ban Twin",
                                        "<QuarvelBot>That user has higher access or is safelisted"}));
}

TEST(ModerationCommandsOnTheBot, APatternBanCountsTheSparedInTheChannel) {
    OpBot b;
    b.h.bnet.injectData(chatEvent(5, "Mod", "!ban *o*"));
    b.h.clock.advance(30000);
    EXPECT_EQ(b.chatLines(), (std::vector<std::string>{"/ban someone *o*",
                                                       "1 users not banned (due to access or safelist)"}));
}

TEST(ModerationCommandsOnTheBot, AChannelSweepFromTheConsoleIsAnswered) {
    OpBot b;
    b.h.bot.inputLine("/cb Elsewhere");
    b.h.clock.advance(10000);
    EXPECT_EQ(b.chatLines(), std::vector<std::string>{"/who Elsewhere"});
    EXPECT_TRUE(containsInOrder(b.h.shown(), {{{"Sweep-Banning Channel [Elsewhere]", LightGreen}}}));
}

}  // namespace
}  // namespace quarvel::test
