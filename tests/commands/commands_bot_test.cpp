// The parser inside the whole bot: a whispered command comes in as a chat event packet and its answer
// leaves as a chat packet when the queue lets it; a "/" line typed at the input line is the console's.
#include <gtest/gtest.h>

#include "commands_bot_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

// "ver" is the bot's own: its answer shows that the command reached it.
struct CommandBot {
    BotHarness h;

    CommandBot() { logOnToChat(h, "WhisperCmds=True\r\n", "\"Friend\",20,\"\",\"\"\r\n"); }
    std::vector<std::string> chatLines() const { return sentChatLines(h); }
};

TEST(CommandsOnTheBot, WhisperedCommandsAreAnsweredByWhisperAtTheQueuesPace) {
    CommandBot b;
    ASSERT_TRUE(b.h.bot.chat().ChatReady);
    b.h.bnet.injectData(chatEvent(4, "Friend", "!ver; !ver; !ver; !ver; !ver; !ver"));
    const std::string answer = "/w Friend Quarvel v1.9.0 (Tamsel Edition)";
    const size_t atOnce = b.chatLines().size();
    EXPECT_GE(atOnce, 1u);
    EXPECT_LT(atOnce, 6u);  // the rest wait for the send credit
    b.h.clock.advance(60000);
    EXPECT_EQ(b.chatLines(), std::vector<std::string>(6, answer));
}

TEST(CommandsOnTheBot, ASlashLineAtTheInputLineIsTheConsoles) {
    CommandBot b;
    b.h.bot.inputLine("/ver");
    b.h.bot.inputLine("/commands");
    b.h.bot.inputLine("/who Op Bots");
    EXPECT_TRUE(containsInOrder(
        b.h.shown(),
        {{{"Quarvel v1.9.0 (Tamsel Edition)", LightGreen}},
         {{"Partial list: [10] whoami, [20] ?ver, whois, say, ping[me], mail [40] users, seen <user>, "
           ".uptime",
           LightGreen}},
         {{"[50] cq, k, safelist, banned, cbl [60] whispercmds, b, u, tb, squelch, promote, demote",
           LightGreen}},
         {{"[70] status, greet, idle, ipban, unipban, exile, unexile, shitlist, tagban, ignoreguests",
           LightGreen}},
         {{"[80] j, home, des, rejoin, cb, <option> <on/off/1/0>, c, invite, pass [90] sethome, f, efp, fw, "
           "mailall",
           LightGreen}},
         {{"[100] opsmode, settrig, vbs, rs, set<name/pass/key/expkey>, reconnect, quit", LightGreen}}}));
    b.h.clock.advance(10000);
    EXPECT_EQ(b.chatLines(), std::vector<std::string>{"/who Op Bots"});
}

}  // namespace
}  // namespace quarvel::test
