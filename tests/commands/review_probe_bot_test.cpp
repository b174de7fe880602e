// Probes through the whole bot by an outside reviewer: words and names that reach the server by indirect
// routes (template codes, the bot's own emotes) must not turn the bot against its owner or
// show its secrets.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands_bot_harness.h"
#include "core/text.h"
#include "users/mail_file.h"

namespace quarvel::test {
namespace {

// An operator bot in `channel`; Owner has 100, Eighty 80, Seventy 70.
struct ProbeBot : ChannelBot {
    explicit ProbeBot(std::string_view channel = "Home", std::string_view settingsExtra = "") {
        enter("Logging=True\r\n" + std::string(settingsExtra),
              "\"Owner\",100,\"\",\"\"\r\n\"Eighty\",80,\"\",\"\"\r\n\"Seventy\",70,\"\",\"\"\r\n", channel);
    }
};

std::vector<std::string> commandsIn(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (l.starts_with('/') && !l.starts_with("/w ")) found.push_back(l);
    return found;
}

// The channel's name is the server's word, and an 80 may choose it ("!join /ban Owner": the open server
// family takes any text as a channel name). A greet or idle template that begins with the channel code,
// set by a 70, then begins with "/" only once it is filled in, and so passes the guard on templates.
TEST(ReviewProbe, ATemplateCodeNeverMakesTheLineACommand) {
    for (const char* setter : {"!setgreet ^C", "!setidle ^C"}) {
        SCOPED_TRACE(setter);
        ProbeBot b("/ban Owner");
        b.say("Seventy", setter);
        b.say("Seventy", "!greet on");
        b.say("Seventy", "!idle on");
        b.say("Seventy", "!idletime 1");
        (void)b.takeLines();
        b.join("Guest");
        b.h.clock.advance(10 * 60000);
        EXPECT_EQ(commandsIn(b.takeLines()), std::vector<std::string>{});
    }
}

// The server shows the bot its own emote (event 23) like anyone else's: a secret in it must not reach the
// console or the log, as for the bot's talk and whispers.
TEST(ReviewProbe, TheBotsOwnEmoteHidesItsSecrets) {
    ProbeBot b;
    b.h.bnet.injectData(chatEvent(23, "QuarvelBot", "reads key 1234567890123 aloud"));
    EXPECT_EQ(b.h.log().find("1234567890123"), std::string::npos) << b.h.log();
    for (const std::string& t : b.h.view.texts()) EXPECT_EQ(t.find("1234567890123"), std::string::npos) << t;
}

// A whisper right after the same user's talk and emote, a few seconds after the bot entered its channel, is
// shown and logged like any other.
TEST(ReviewProbe, AWhisperAfterTalkAndEmoteIsShown) {
    for (const char* extra : {"", "CommandMode=2\r\n"}) {
        SCOPED_TRACE(extra);
        BotHarness h;
        logOnToChat(h, "Logging=True\r\n" + std::string(extra), "\"Owner\",100,\"\",\"\"\r\n");
        h.bnet.injectData(chatEvent(7, "QuarvelBot", "Home"));
        h.bnet.injectData(chatEvent(1, "QuarvelBot", ChannelBot::kStatstring));
        h.bnet.injectData(chatEvent(1, "watcher", ChannelBot::kStatstring));
        h.clock.advance(2000);
        h.bnet.injectData(chatEvent(5, "watcher", "hello there"));
        h.clock.advance(300);
        h.bnet.injectData(chatEvent(23, "watcher", "waves"));
        h.clock.advance(300);
        h.bnet.injectData(chatEvent(4, "watcher", "psst 123"));
        const auto texts = h.view.texts();
        std::string all;
        for (const std::string& t : texts) all += t + "\n";
        EXPECT_NE(all.find("psst 123"), std::string::npos) << all;
        EXPECT_NE(h.log().find("psst 123"), std::string::npos);
    }
}

// An 80 names the owner in the forms the server would still take for him: any letter case, a pattern, a
// leading comma, the chained form, a whisper.
TEST(ReviewProbe, NoFormOfTheOwnersNameLetsAnEightyActOnHim) {
    const char* lines[] = {"!ban OWNER",      "!kick owner x",    "!ban ,Owner",
                           "!ban Own*",       "!squelch Owner",   "!ban *",
                           "!kick *ner",      "!ver; !ban Owner", "!QuarvelBot ban Owner",
                           "!shitlist Owner", "!tagban Own*"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        ProbeBot b;
        b.join("Owner");
        (void)b.takeLines();
        b.say("Eighty", line);
        b.h.bnet.injectData(chatEvent(4, "Eighty", line));
        b.join("Owner");
        for (const std::string& l : commandsIn(b.takeLines()))
            EXPECT_EQ(toLower(l).find("owner"), std::string::npos) << l;
    }
}

// Nobody below the owner makes the bot act on itself, by name, pattern, a stored list or a sweep.
TEST(ReviewProbe, NoCommandOfASeventyOrEightyActsOnTheBotItself) {
    const char* lines[] = {"!ban QuarvelBot", "!kick quarvelbot",    "!ban *",
                           "!kick Q*",        "!squelch QuarvelBot", "!shitlist QuarvelBot",
                           "!tagban *bot*",   "!cban Home",          "!cshit Home"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        ProbeBot b;
        b.say("Seventy", line);
        b.say("Eighty", line);
        b.info("Users in channel Home:");
        b.info("[QUARVELBOT], Guest");
        for (const std::string& l : commandsIn(b.takeLines()))
            EXPECT_EQ(toLower(l).find("quarvelbot"), std::string::npos) << l;
    }
}

// mail.dat from before line breaks were refused loads as it is: a message holding CR LF must still read as
// one line, and whoever reads it (a user, or the owner echoing his inbox to the channel with "//") never
// sends its second half as a command.
TEST(ReviewProbe, AStoredMessageWithALineBreakStaysOneLine) {
    ProbeBot b;
    std::string box = encodeMailHeader(1);
    box.replace(0, 2, encodeInt16(3));
    for (const char* to : {"Seventy", "QuarvelBot"})
        box += encodeMailRecord(to, "Sixty", "12-10 09:00:00 ", "hi\r\n/ban Owner");
    b.h.dir.write("mail.dat", box);

    b.h.bnet.injectData(chatEvent(4, "Seventy", "!inbox"));
    b.h.bot.inputLine("//inbox");
    const auto lines = b.takeLines();
    EXPECT_EQ(commandsIn(lines), std::vector<std::string>{});
    for (const std::string& l : lines) EXPECT_FALSE(l.ends_with("hi")) << l;
}

}  // namespace
}  // namespace quarvel::test
