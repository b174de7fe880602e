// Secrets and server commands that must never leak out of a user's words, through the whole bot.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands_bot_harness.h"

namespace quarvel::test {
namespace {

// Flag bit passed with the bot's own join event in the constructor, so the bot sees itself as an
// operator in "Home".
constexpr uint32_t kOps = 0x02;
constexpr const char* kStarcraft = "RATS 0 0 0 0 0 0 0 0 RATS";

// Searches every text the view has shown for a substring; with nothing shown it returns false.
bool shownAnywhere(const BotHarness& h, std::string_view text) {
    for (const std::string& t : h.view.texts())
        if (t.find(text) != std::string::npos) return true;
    return false;
}

// An operator bot in "Home" with the trigger "!"; Greeter and Mod have 70, Eighty 80, Owner 200.
struct SecretsBot {
    BotHarness h;
    // Builds the profile with a known password and cdkey, loads the bot, then feeds it a
    // connection, a logon reply, entry to "Home" and its own operator join. The minute of clock
    // and the cleared send buffer mean takeLines later sees only what the test's own events cause.
    explicit SecretsBot(std::string_view settingsExtra = "", std::string_view profileExtra = "") {
        h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\nLogging=True\r\nProfile=Main.ini\r\n" +
                                        std::string(settingsExtra));
        h.dir.write(
            "profiles/Main.ini",
            "[Config]\r\nusername=QuarvelBot\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=RATS\r\n"
            "server=10.0.0.1\r\nhome=Home\r\nusebnls=False\r\ntrigger=!\r\n" +
                std::string(profileExtra));
        h.dir.write("users.txt",
                    "\"Greeter\",70,\"\",\"\"\r\n\"Eighty\",80,\"\",\"\"\r\n\"Mod\",70,\"\",\"\"\r\n"
                    "\"Owner\",200,\"\",\"\"\r\n");
        writeStarcraftFiles(h.dir);
        h.bot.Load();
        h.bot.onMainWindowShown();
        h.bot.mnuConnect();
        h.bnet.injectConnected();
        h.bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("RATS") + nt("QuarvelBot")));
        h.bnet.injectData(chatEvent(7, "QuarvelBot", "Home"));
        h.bnet.injectData(chatEvent(1, "QuarvelBot", kStarcraft, kOps));
        h.clock.advance(60000);
        h.bnet.clearSent();
    }
    void say(std::string_view who, std::string_view text) { h.bnet.injectData(chatEvent(5, who, text)); }
    void whisper(std::string_view who, std::string_view text) { h.bnet.injectData(chatEvent(4, who, text)); }
    void join(std::string_view who) { h.bnet.injectData(chatEvent(2, who, kStarcraft)); }
    // Two minutes of clock give the send queue time to let out delayed lines before they are
    // collected; the buffer is cleared so each call returns only new lines.
    std::vector<std::string> takeLines() {
        h.clock.advance(120000);
        auto lines = sentChatLines(h);
        h.bnet.clearSent();
        return lines;
    }
};

// The whisper and the channel line both set the password, and the later one, "tulip77", is what
// settings keep. With whispers forwarded to Owner, neither secret may appear on screen, in the log
// or in any sent line.
TEST(Secrets, TheNewChannelPasswordIsNeitherShownLoggedNorForwarded) {
    SecretsBot b("ForwardWhisper=Owner\r\n");
    b.whisper("Eighty", "!chanpass hunter2");
    b.say("Eighty", "!chanpass tulip77");
    const auto lines = b.takeLines();
    EXPECT_EQ(b.h.bot.settings().Password, "tulip77");
    for (const char* secret : {"hunter2", "tulip77"}) {
        EXPECT_FALSE(shownAnywhere(b.h, secret)) << secret;
        EXPECT_EQ(b.h.log().find(secret), std::string::npos) << secret;
        for (const std::string& l : lines) EXPECT_EQ(l.find(secret), std::string::npos) << l;
    }
    // The masked form is shown in place of the secret.
    EXPECT_TRUE(shownAnywhere(b.h, "!chanpass ********"));
}

// The bot's name runs straight into "setpass" with no space, yet the command is still recognised
// and its argument still masked.
TEST(Secrets, ANameGluedToTheCommandStillHidesTheSecret) {
    SecretsBot b("ForwardWhisper=Owner\r\n");
    b.whisper("Owner", "!QuarvelBotsetpass hunter5");
    const auto lines = b.takeLines();
    EXPECT_EQ(b.h.bot.config().password, "hunter5");  // it did run
    EXPECT_FALSE(shownAnywhere(b.h, "hunter5"));
    EXPECT_EQ(b.h.log().find("hunter5"), std::string::npos);
    for (const std::string& l : lines) EXPECT_EQ(l.find("hunter5"), std::string::npos) << l;
}

// Mod (70) asks for the password with the "//" echo; the only line sent must be a whisper back to
// Mod.
TEST(Secrets, TheEchoOfAUserNeverSaysThePasswordInTheChannel) {
    SecretsBot b("[Ops]\r\nPassword=hunter2\r\n");
    b.say("Mod", "//getpass");
    const auto lines = b.takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().starts_with("/w Mod ")) << lines.front();
}

// After a reload reads the quoted template back from settings, neither the greet sent on a join
// nor the stored GreetMsg may be "/ban Owner".
TEST(Secrets, AQuotedGreetTemplateIsJudgedAsItReadsBack) {
    SecretsBot b("[GreetIdle]\r\nGreetOn=True\r\n");
    b.say("Greeter", "!setgreet \"/ban Owner\"");
    (void)b.takeLines();
    b.h.bot.mnuReloadAll();
    (void)b.takeLines();
    b.join("someone");
    const auto lines = b.takeLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "/ban Owner"), 0);
    EXPECT_NE(b.h.bot.settings().GreetMsg, "/ban Owner");
}

// With quotawrap=40, the 140 x's split the message, so "/ban Owner" could begin a later piece; no
// piece may start with it.
TEST(Secrets, AnEchoSplitByTheQuotaLimiterIsNeverACommand) {
    SecretsBot b("", "quotalines=5\r\nquotaseconds=5\r\nquotawrap=40\r\nquotamaxline=200\r\n");
    b.say("Eighty", "!levelmessage " + std::string(140, 'x') + " /ban Owner bye");
    for (const std::string& l : b.takeLines()) EXPECT_FALSE(l.starts_with("/ban Owner")) << l;
}

}  // namespace
}  // namespace quarvel::test
