// Nobody below the owner turns the bot against the owner: sweeps and the automatic protections pass over
// the bot itself, safelisted users and users of access 70 or more, and the bot's own lines never show its
// secrets in the console or the log. Chat events go in as packets; the lines come out at the queue's pace.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands_bot_harness.h"
#include "core/text.h"

namespace quarvel::test {
namespace {

constexpr uint32_t kNoPing = 0xFFFFFFFF;  // -1: a forged ping

// An operator bot in "Home"; Owner has 100, Eighty 80, Seventy 70. `present`: users in the channel
// when the bot enters it, with their pings (the bot itself is listed first, with ping -1).
struct GuardBot : ChannelBot {
    explicit GuardBot(std::string_view settingsExtra = "",
                      const std::vector<std::pair<std::string, uint32_t>>& present = {}) {
        enter("Logging=True\r\n" + std::string(settingsExtra),
              "\"Owner\",100,\"\",\"\"\r\n\"Eighty\",80,\"\",\"\"\r\n\"Seventy\",70,\"\",\"\"\r\n", "Home",
              kNoPing, present);
    }
};

// The lines that ban or act on `name`, in any letter case.
std::vector<std::string> actingOn(const std::vector<std::string>& lines, std::string_view name) {
    std::vector<std::string> found;
    for (const std::string& l : lines) {
        const std::string lower = toLower(l);
        for (const char* verb : {"/ban ", "/kick ", "/squelch "})
            if (lower.starts_with(verb) &&
                lower.substr(std::string_view(verb).size()).starts_with(toLower(name)))
                found.push_back(l);
    }
    return found;
}

TEST(GuardOnTheBot, ASweepActsOnlyOnWhomTheSpeakerMayModerate) {
    GuardBot b;
    b.say("Eighty", "!cshit Elsewhere");
    EXPECT_EQ(b.takeLines(), std::vector<std::string>{"/who Elsewhere"});
    b.info("Users in channel Elsewhere:");
    b.info("[OWNER], spammer");
    const auto lines = b.takeLines();
    EXPECT_EQ(lines, std::vector<std::string>{"/ban spammer"});
    EXPECT_EQ(b.h.dir.read("banlist.txt"), "spammer\r\n");
    // The owner joining later is not taken for a shitlisted user.
    b.join("Owner");
    EXPECT_EQ(actingOn(b.takeLines(), "owner"), std::vector<std::string>{});

    // Not even the console's sweep touches the bot itself or a safelisted operator.
    b.h.bot.inputLine("/safeadd Buddy");
    b.h.bot.inputLine("/cban Elsewhere");
    (void)b.takeLines();
    b.info("[QUARVELBOT], [BUDDY]");
    b.info("someone");
    EXPECT_EQ(b.takeLines(), std::vector<std::string>{"/ban someone"});
}

TEST(GuardOnTheBot, BotBanPassesOverTheOwnerAndTheBotItself) {
    GuardBot b("", {{"Owner", kNoPing}, {"Plugger", kNoPing}});
    b.say("Eighty", "!botban on");
    auto lines = b.takeLines();
    EXPECT_EQ(actingOn(lines, "owner"), std::vector<std::string>{});
    EXPECT_EQ(actingOn(lines, "quarvelbot"), std::vector<std::string>{});
    EXPECT_EQ(actingOn(lines, "plugger"), std::vector<std::string>{"/ban Plugger BotBan-PingSpoof"});
    // Owner was not put on the auto-ban list: he comes back, still with his forged ping, and stays.
    b.leave("Owner");
    b.join("Owner", kNoPing);
    lines = b.takeLines();
    EXPECT_EQ(actingOn(lines, "owner"), std::vector<std::string>{});
}

TEST(GuardOnTheBot, QuickCommandsOfTheOwnerAreNoSpam) {
    GuardBot b;
    for (const char* command : {"!ver", "!ban X", "!kick Y", "!sweepban Z"}) {
        b.say("Owner", command);
        b.h.clock.advance(150);
    }
    EXPECT_EQ(actingOn(b.takeLines(), "owner"), std::vector<std::string>{});
    // A guest as fast is banned.
    for (const char* line : {"buy", "gold", "now"}) {
        b.say("Guest", line);
        b.h.clock.advance(150);
    }
    EXPECT_EQ(actingOn(b.takeLines(), "guest"), std::vector<std::string>{"/ban guest SpamBan"});
}

TEST(GuardOnTheBot, TheGetpassAnswerEchoedByTheServerHidesThePassword) {
    GuardBot b("[Ops]\r\nPassword=hunter2\r\n");
    b.whisper("Seventy", "!getpass");
    const auto lines = b.takeLines();
    ASSERT_EQ(lines, std::vector<std::string>{"/w Seventy Current Password: [hunter2]"});
    // The server tells the bot what it whispered (event 10), as it does for every whisper sent.
    b.h.bnet.injectData(chatEvent(10, "Seventy", "Current Password: [hunter2]"));
    b.h.bnet.injectData(chatEvent(10, "Owner", "key 1234567890123, pass pw"));
    const std::string log = b.h.log();
    for (const char* secret : {"hunter2", "1234567890123", " pw"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        for (const std::string& t : b.h.view.texts()) EXPECT_EQ(t.find(secret), std::string::npos) << t;
    }
    EXPECT_NE(log.find("Current Password: [********]"), std::string::npos) << log;
    EXPECT_NE(log.find("key ********, pass ********"), std::string::npos) << log;
}

}  // namespace
}  // namespace quarvel::test
