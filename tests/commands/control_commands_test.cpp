// The bot control commands through the whole bot: every word and alias at its access and one below it,
// then what each changes: the trigger, the profile keys, the queue, the window and the program.
#include <gtest/gtest.h>

#include <algorithm>

#include "control_harness.h"
#include "core/colors.h"

namespace quarvel::test {
namespace {

// The join packet that the home and rejoin commands send for the channel "Home", written the way
// observe() reports it.
const std::string kJoinHome = packetSeen(0x0C, dword(2) + nt("Home"));

// The rows run in order against one bot, so each row sees what the rows before it changed; settrig
// keeps "!" so the rows after it still use that trigger, and sethome has already moved home before
// the profile checks below.
TEST(ControlCommands, EveryWordAtItsAccessAndOneBelow) {
    ControlBot b;
    expectAccessRows(
        b, {
               {"!join Elsewhere Two", 80, {"/j Elsewhere Two"}},
               {"!j Elsewhere", 80, {"/j Elsewhere"}},
               // The channel packets go out at once, around the queue.
               {"!home", 80, {kJoinHome}},
               {"!rejoin", 80, {packetSeen(0x10, ""), kJoinHome}},
               {"!rj", 80, {packetSeen(0x10, ""), kJoinHome}},
               {"!sethome  Other Place", 90, {"/w {me} Home Channel: Other Place"}},
               {"!settrig !", 100, {"/w {me} Trigger set to: '!' (ALT+0033)"}},
               {"!settrigger !", 100, {"/w {me} Trigger set to: '!' (ALT+0033)"}},
               {"!setname Renamed", 100, {"/w {me} New username set (Renamed)."}},
               {"!setpass hunter2", 100, {"/w {me} New password set."}},
               {"!setkey 1111222233334", 100, {"/w {me} New CDkey set."}},
               {"!setexpkey 5555666677778", 100, {"/w {me} New expansion CDkey set."}},
               {"!cq", 50, {"/w {me} Queue Cleared"}},
               {"!clearqueue", 50, {"/w {me} Queue Cleared"}},
               {"!scq", 60, {}},
               {"!silentlyclearqueue", 60, {}},
               // Family X at 900: in practice the console and the bot's own name.
               {"!minimize", 900, {"window minimised"}},
               {"!restore", 900, {"window normal"}},
               {"!maximize", 900, {"window normal"}},
               {"!hide", 900, {"window minimised"}},  // no hot key on this desktop: minimised instead
               {"!show", 900, {"window normal"}},
           });
    // The profile in force and its file changed; the running connection did not.
    const BotConfig& config = b.h.bot.config();
    // Every setter whispered above changed the BotConfig in force.
    EXPECT_EQ(config.home, "Other Place");
    EXPECT_EQ(config.username, "Renamed");
    EXPECT_EQ(config.password, "hunter2");
    EXPECT_EQ(config.cdkey, "1111222233334");
    EXPECT_EQ(config.expkey, "5555666677778");
    // BotName still holds the logged-on name even though username is now "Renamed", because no
    // reconnect took place.
    EXPECT_EQ(b.h.bot.chat().BotName, "QuarvelBot");
    // Each key is searched for with its CRLF ending, so a value with anything after it fails;
    // trigger=! is present because settrig rewrote the same character.
    const std::string profile = b.h.dir.read("profiles/Main.ini").value_or("");
    for (const char* line : {"home=Other Place\r\n", "username=Renamed\r\n", "password=hunter2\r\n",
                             "cdkey=1111222233334\r\n", "expkey=5555666677778\r\n", "trigger=!\r\n"})
        EXPECT_NE(profile.find(line), std::string::npos) << line;
    // The next automatic save writes the profile from BotConfig and keeps every change.
    b.h.bot.mnuSaveAll();
    // The whole file is compared, so a save that dropped, changed or reordered any key written by
    // the commands would fail.
    EXPECT_EQ(b.h.dir.read("profiles/Main.ini").value_or(""), profile);
    // home now joins the new home channel.
    b.whisper("a80", "!home");
    // home reads config.home, which sethome set to "Other Place".
    EXPECT_EQ(b.observe(), std::vector<std::string>{packetSeen(0x0C, dword(2) + nt("Other Place"))});
}

// The new trigger takes effect on the next line: after "." is set, "!ver" goes unanswered.
TEST(ControlCommands, TheTriggerChangesAtOnceAndStaysOneCharacter) {
    ControlBot b;
    b.whisper("a100", "!settrig .");
    // The number shown is the decimal character code, 46 for '.', as it was 33 for '!'.
    EXPECT_EQ(b.observe(), std::vector<std::string>{"/w a100 Trigger set to: '.' (ALT+0046)"});
    EXPECT_EQ(b.h.bot.config().trigger, ".");
    EXPECT_NE(b.h.dir.read("profiles/Main.ini").value_or("").find("trigger=.\r\n"), std::string::npos);
    b.whisper("a100", "!ver");
    EXPECT_EQ(b.observe(), std::vector<std::string>{});
    // Without a word, or with more than one character, nothing is done and nothing said.
    for (const char* said : {".settrig", ".settrigger", ".settrig ab", ".settrigger  "}) {
        SCOPED_TRACE(said);
        b.whisper("a100", said);
        EXPECT_EQ(b.observe(), std::vector<std::string>{});
        EXPECT_EQ(b.h.bot.config().trigger, ".");
    }
    // Refused attempts write nothing, so the profile still holds the "." trigger.
    EXPECT_NE(b.h.dir.read("profiles/Main.ini").value_or("").find("trigger=.\r\n"), std::string::npos);
    b.whisper("a100", ".ver");
    EXPECT_EQ(b.observe(), std::vector<std::string>{"/w a100 Quarvel v1.9.0 (Tamsel Edition)"});
}

// Each setter sent without an argument stays silent and leaves its key unchanged; expkey is not
// checked here.
TEST(ControlCommands, AccountKeysWithoutAWordAreLeftAlone) {
    ControlBot b;
    for (const char* said : {"!setname", "!setpass", "!setkey", "!setexpkey"}) {
        SCOPED_TRACE(said);
        b.whisper("a100", said);
        EXPECT_EQ(b.observe(), std::vector<std::string>{});
    }
    EXPECT_EQ(b.h.bot.config().username, "QuarvelBot");
    EXPECT_EQ(b.h.bot.config().password, "pw");
    EXPECT_EQ(b.h.bot.config().cdkey, "1234567890123");
}

TEST(ControlCommands, PasswordsAndKeysNeverShowInTheConsoleOrTheLog) {
    // Logging and forwarding are switched on so that a secret could reach the log file and the
    // forwarded whisper as well as the console.
    ControlBot b("Logging=True\r\nForwardWhisper=Keeper\r\n");
    // The secret arrives by whisper, in open chat, as the second command of a ";" line, after the
    // bot's name, and at the console.
    b.whisper("a100", "!setpass hunter2");
    b.say("a100", "!setkey 1111222233334");
    b.whisper("a100", "!ver; !setexpkey 5555666677778");
    b.whisper("a100", "!QuarvelBot setpass hunter3");
    b.h.bot.inputLine("/setpass hunter4");
    const std::vector<std::string> sent = b.observe();
    // The console's setpass ran last, so its value is the one in force.
    EXPECT_EQ(b.h.bot.config().password, "hunter4");
    ASSERT_FALSE(b.h.log().empty());
    for (const char* secret : {"hunter2", "hunter3", "hunter4", "1111222233334", "5555666677778"}) {
        EXPECT_EQ(b.h.view.plain().find(secret), std::string::npos) << secret;
        EXPECT_EQ(b.h.log().find(secret), std::string::npos) << secret;
        for (const std::string& line : sent) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    // The console shows each line with its argument replaced by eight asterisks, including after a
    // ";" or the bot's name.
    for (const char* shown : {"!setpass ********", "!setkey ********", "!ver; !setexpkey ********",
                              "!QuarvelBot setpass ********"})
        EXPECT_NE(b.h.view.plain().find(shown), std::string::npos) << shown;
    // The forwarded whisper carries the masked line too.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "/w Keeper a100: !setpass ********"), sent.end());
}

// Each command gets a fresh bot with eight lines typed at the input line, most of them still
// waiting for the queue when the clear arrives.
TEST(ControlCommands, ClearingTheQueueDropsWhatWaits) {
    for (const char* said : {"!scq", "!cq"}) {
        SCOPED_TRACE(said);
        ControlBot b;
        for (int i = 1; i <= 8; ++i) b.h.bot.inputLine("line " + std::to_string(i));
        b.whisper("a60", said);
        b.h.clock.advance(60000);
        const std::vector<std::string> sent = sentChatLines(b.h);
        ASSERT_FALSE(sent.empty());
        // Some lines go out before the clear, but those still waiting are dropped.
        EXPECT_LT(sent.size(), 8u) << "the lines still waiting were sent";
        EXPECT_EQ(sent.back(), said == std::string("!cq") ? "/w a60 Queue Cleared"
                                                          : "line " + std::to_string(sent.size()));
    }
}

TEST(ControlCommands, ReconnectStartsANewConnectionAndQuitEndsTheProgram) {
    ControlBot b("Logging=True\r\n");
    const int connects = b.h.bnet.connectCount();
    // a99 is one below the required 100, so none of these three does anything.
    b.whisper("a99", "!reconnect");
    b.whisper("a99", "!rc");
    b.whisper("a99", "!quit");
    EXPECT_EQ(b.h.bnet.connectCount(), connects);
    EXPECT_EQ(b.h.desktop.ended, 0);

    // At 100, rc opens one new connection; the bot is then logged back on and put back in its
    // channel so that the next command can be whispered to it.
    b.whisper("a100", "!rc");
    EXPECT_EQ(b.h.bnet.connectCount(), connects + 1);
    b.h.bnet.injectConnected();
    b.h.bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("RATS") + nt("QuarvelBot")));
    b.h.bnet.injectData(chatEvent(7, "QuarvelBot", "Home"));
    b.whisper("a100", "!reconnect");
    EXPECT_EQ(b.h.bnet.connectCount(), connects + 2);

    // The bot keeps running after reconnecting, and quit from a100 ends the program.
    BotHarness& h = b.h;
    b.h.bnet.injectConnected();
    b.h.bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("RATS") + nt("QuarvelBot")));
    b.whisper("a100", "!quit");
    // ended counts how often the program was ended; quit ends it exactly once, and the log records
    // the quit.
    EXPECT_EQ(h.desktop.ended, 1);
    EXPECT_NE(h.log().find("Quarvel Program Quit..."), std::string::npos);
}

// cls and clearscreen sit at console access, so whispers even from a900 are ignored and the view
// keeps its lines.
TEST(ControlCommands, ClearScreenIsTheConsolesOnly) {
    ControlBot b;
    b.whisper("a900", "!cls");
    b.whisper("a900", "!clearscreen");
    EXPECT_EQ(b.observe(), std::vector<std::string>{});
    EXPECT_GT(b.h.view.size(), 0u);
    b.h.bot.inputLine("/cls");
    EXPECT_EQ(b.h.view.size(), 0u);
    // The view is filled again by /ver so that /clearscreen has something to clear.
    b.h.bot.inputLine("/ver");
    b.h.bot.inputLine("/clearscreen");
    EXPECT_EQ(b.h.view.size(), 0u);
    EXPECT_EQ(b.observe(), std::vector<std::string>{});
}

// The window commands are family X at 900, so a100 is refused; the console is allowed.
TEST(ControlCommands, WindowCommandsFromTheConsoleAndNotFromFullAccess) {
    ControlBot b;
    for (const char* said : {"!minimize", "!restore", "!maximize", "!hide", "!show"}) b.whisper("a100", said);
    EXPECT_EQ(b.observe(), std::vector<std::string>{});
    b.h.bot.inputLine("/minimize");
    b.h.bot.inputLine("/maximize");
    // Without a hot key probe, /minimize minimises the window and /maximize restores it to normal.
    EXPECT_EQ(b.observe(), (std::vector<std::string>{"window minimised", "window normal"}));
    // With the hot key readable, hide hides and show brings the window back.
    b.h.bot.setHotKeyProbe([](uint8_t) { return false; });
    // With the probe answering false for every key, hide really hides the window instead of
    // minimising it.
    b.h.bot.inputLine("/hide");
    EXPECT_EQ(b.h.desktop.state, WindowState::Hidden);
    b.h.bot.inputLine("/show");
    EXPECT_EQ(b.observe(), (std::vector<std::string>{"window hidden", "window normal"}));
    EXPECT_TRUE(containsInOrder(
        b.h.shown(), {{{"Window hidden", colors::Magenta}}, {{"Window visible", colors::Magenta}}}));
}

// With the connection closed, neither command may send anything, not even the part-channel packet
// that rejoin sends first.
TEST(ControlCommands, HomeAndRejoinSendNothingWithoutAConnection) {
    BotHarness h;
    logOnToChat(h, "", "");
    h.bnet.injectClosed();
    h.bnet.clearSent();
    h.bot.inputLine("/home");
    h.bot.inputLine("/rejoin");
    EXPECT_EQ(h.bnet.sent(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarvel::test
