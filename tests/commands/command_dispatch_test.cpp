/*
 * Table-driven tests of ParseCommand: each case builds a fresh ParserHarness and may change its
 * settings or trigger. It then feeds one line with a speaker and a console flag, and compares
 * three things: the handler calls recorded, the lines queued for the server, and the lines shown
 * on the console. A call is recorded as "word(arguments) speaker access", with "console" added for
 * console lines and "echo" added for a double slash. The groups cover trigger and fixed forms,
 * chains, access and mode gates, answer routing, the stripping of slashes from echoed words,
 * forwarding of unknown commands, the order of handler families around the script hook, and
 * ToggleOption.
 */
#include <gtest/gtest.h>

#include "commands/command_texts.h"
#include "parser_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

// The answer the harness gives to ver; many cases expect it queued or shown.
const std::string kVer = "Quarvel v1.9.0 (Tamsel Edition)";

struct Case {
    const char* name;
    std::function<void(ParserHarness&)> setup;
    std::string text;
    std::string speaker;
    bool fromConsole;
    std::vector<std::string> calls;
    // Every queued line in these cases carries 1 as its second member.
    std::vector<QueuedLine> queued;
    // Each console line is a list of text pieces, each with its color.
    std::vector<Line> shown;
};

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness per case keeps queued and shown lines from leaking between cases.
        ParserHarness h;
        if (c.setup) c.setup(h);
        h.parser.ParseCommand(c.text, c.speaker, c.fromConsole);
        EXPECT_EQ(h.calls, c.calls);
        EXPECT_EQ(h.queue.lines, c.queued);
        EXPECT_EQ(h.shown(), c.shown);
    }
}

// Setup helpers that set one option before the line is parsed; commandMode returns a setup for the
// given mode.
const auto whisperCmds = [](ParserHarness& h) { h.settings.WhisperCmds = true; };
const auto ignoreGuests = [](ParserHarness& h) { h.settings.IgnoreGuests = true; };
const auto dotTrigger = [](ParserHarness& h) { h.config.trigger = "."; };
const auto commandMode = [](int16_t mode) {
    return [mode](ParserHarness& h) { h.settings.CommandMode = mode; };
};

TEST(ParseCommand, CommandForms) {
    // The fixed forms ?ver, !inbox, !clear and !clearmsgs are recognised whatever the trigger is,
    // even for Sunk at access -5, but only bare: "?ver now" does nothing. Addressing the bot by
    // name ignores case and extra blanks. The command word is lower-cased, while the arguments
    // keep their inner blanks and lose the trailing one. A two-character trigger leaves only slash
    // commands working.
    run({
        {"trigger command as channel talk",
         {},
         "!ver",
         "Friend",
         false,
         {"ver() Friend 20"},
         {{kVer, 1}},
         {}},
        {"slash command from a user", {}, "/ver", "Friend", false, {"ver() Friend 20"}, {{kVer, 1}}, {}},
        {"not a command", {}, "hello !ver", "Friend", false, {}, {}, {}},
        {"another trigger's command", dotTrigger, "!ver", "Friend", false, {}, {}, {}},
        {"?ver works with any trigger",
         dotTrigger,
         "?VER",
         "Friend",
         false,
         {"ver() Friend 20"},
         {{kVer, 1}},
         {}},
        {"!inbox works with any trigger",
         dotTrigger,
         "!Inbox",
         "Guest",
         false,
         {"inbox() Guest 0"},
         {{"/w Guest You have no mail.", 1}},
         {}},
        {"!clear works with any trigger",
         dotTrigger,
         "!clear",
         "Guest",
         false,
         {"clear() Guest 0"},
         {{"Cleared *0* read messages.", 1}},
         {}},
        {"!clearmsgs works with any trigger",
         dotTrigger,
         "!clearmsgs",
         "Sunk",
         false,
         {"clearmsgs() Sunk -5"},
         {{"Cleared *0* read messages.", 1}},
         {}},
        {"a fixed form takes no arguments", dotTrigger, "?ver now", "Friend", false, {}, {}, {}},
        {"addressed by name", {}, "!qUARVEL   ver", "Friend", false, {"ver() Friend 20"}, {{kVer, 1}}, {}},
        {"addressed by name alone is no command word", {}, "!Quarvel", "Friend", false, {}, {}, {}},
        {"word lower-cased, arguments as typed with inner blanks",
         {},
         "!KICK  Bob   the  Reason ",
         "Mod",
         false,
         {"kick(Bob   the  Reason) Mod 60"},
         {{"kicked", 1}},
         {}},
        {"a trigger of two characters leaves only slash commands",
         [](ParserHarness& h) { h.config.trigger = "!!"; },
         "!!ver",
         "Friend",
         false,
         {},
         {},
         {}},
        {"without a trigger slash commands still work",
         [](ParserHarness& h) { h.config.trigger = ""; },
         "/ver",
         "Friend",
         false,
         {"ver() Friend 20"},
         {{kVer, 1}},
         {}},
        {"empty line", {}, "", "Friend", false, {}, {}, {}},
        {"a lone trigger", {}, "!", "Friend", false, {}, {}, {}},
    });
}

TEST(ParseCommand, TriggerQuery) {
    // The trigger's character code is printed as four decimal digits. The byte 0xA7 must read 167,
    // so it is taken as unsigned and not as a negative char. Below access 20 the query gets no
    // answer, and "!trigger" is not the query when "!" is the trigger.
    run({
        {"answered from access 20",
         {},
         "?trigger",
         "Friend",
         false,
         {},
         {{"The bot's current trigger is: \"!\" (ALT+0033)", 1}},
         {}},
        {"four digits of the code",
         dotTrigger,
         "/TRIGGER",
         "Friend",
         false,
         {},
         {{"The bot's current trigger is: \".\" (ALT+0046)", 1}},
         {}},
        {"a high byte counts unsigned",
         [](ParserHarness& h) { h.config.trigger = "\xA7"; },
         "?trigger",
         "Friend",
         false,
         {},
         {{"The bot's current trigger is: \"\xA7\" (ALT+0167)", 1}},
         {}},
        {"whispered back with WhisperCmds",
         whisperCmds,
         "?trigger",
         "Friend",
         false,
         {},
         {{"/w Friend The bot's current trigger is: \"!\" (ALT+0033)", 1}},
         {}},
        {"below access 20 nothing", {}, "?trigger", "Low", false, {}, {}, {}},
        {"the trigger's own word is an ordinary command", {}, "!trigger", "Friend", false, {}, {}, {}},
        {"in the console",
         {},
         "/trigger",
         "Quarvel",
         true,
         {},
         {},
         {{{"The bot's current trigger is: \"!\" (ALT+0033)", LightGreen}}}},
    });
}

TEST(ParseCommand, Chains) {
    // Pieces are split only at "; ", and each piece passes its own access check. Mod's !getpass is
    // dropped while its ban and kick run, and ban answers nothing, so only "kicked" is queued. In
    // a console chain, known commands answer on the console while the unknown "/who" piece goes to
    // the server.
    run({
        {"each piece has its own access and answer",
         {},
         "!ban a; !kick b; !getpass",
         "Mod",
         false,
         {"ban(a) Mod 60", "kick(b) Mod 60"},
         {{"kicked", 1}},
         {}},
        {"slash chain from the console",
         {},
         "/ver; /kick b; /who Op Bots",
         "Quarvel",
         true,
         {"ver() Quarvel 1000 console", "kick(b) Quarvel 1000 console"},
         {{"/who Op Bots", 1}},
         {{{kVer, LightGreen}}, {{"kicked", LightGreen}}}},
        {"a trigger chain takes slash pieces along",
         {},
         "!ver; /ver; !kick x",
         "Mod",
         false,
         {"ver() Mod 60", "ver() Mod 60", "kick(x) Mod 60"},
         {{kVer, 1}, {kVer, 1}, {"kicked", 1}},
         {}},
        {"a blank-less semicolon is no chain",
         {},
         "!kick a;!ban b",
         "Mod",
         false,
         {"kick(a;!ban b) Mod 60"},
         {{"kicked", 1}},
         {}},
        {"an empty console piece is not sent", {}, "/who x; /", "Quarvel", true, {}, {{"/who x", 1}}, {}},
    });
}

TEST(ParseCommand, AccessAndGates) {
    // A console line always runs as the bot's name at access 1000, whoever is given as speaker.
    // The bot's own name said in the channel, in any case, runs at 999. With IgnoreGuests on,
    // Guest (access 0) gets nothing while a listed user passes.
    run({
        {"below the row's access", {}, "!ban x", "Low", false, {}, {}, {}},
        {"console is 1000 and the bot's name",
         {},
         "/ban x",
         "Someone",
         true,
         {"ban(x) Quarvel 1000 console"},
         {},
         {}},
        {"the bot's own name speaking is 999",
         {},
         "!ban x",
         "quarvel",
         false,
         {"ban(x) quarvel 999"},
         {},
         {}},
        {"guest ignored", ignoreGuests, "!inbox", "Guest", false, {}, {}, {}},
        {"a listed user passes the guest gate",
         ignoreGuests,
         "!ver",
         "Friend",
         false,
         {"ver() Friend 20"},
         {{kVer, 1}},
         {}},
        {"the console is never a guest",
         [](ParserHarness& h) {
             h.settings.IgnoreGuests = true;
             // With the bot's name cleared, the console speaker is recorded as empty, hence the
             // two blanks in the expected call.
             h.chat.BotName.clear();
         },
         "/ver",
         "",
         true,
         {"ver()  1000 console"},
         {},
         {{{kVer, LightGreen}}}},
        {"mode 0 closes the extras", commandMode(0), "!time", "Owner", false, {}, {}, {}},
        {"mode 0 leaves general open",
         commandMode(0),
         "!ver",
         "Friend",
         false,
         {"ver() Friend 20"},
         {{kVer, 1}},
         {}},
        {"mode 0 from the console",
         commandMode(0),
         "/time",
         "Quarvel",
         true,
         {"time() Quarvel 1000 console"},
         {},
         {{{"Current time: {14:03:22 - 11/12/2026}", LightGreen}}}},
        {"mode 0 from the bot's own name",
         commandMode(0),
         "!say hi",
         "Quarvel",
         false,
         {"say(hi) Quarvel 999"},
         {},
         {}},
        {"mode 1 opens the extras",
         commandMode(1),
         "!time",
         "Owner",
         false,
         {"time() Owner 100"},
         {{"Current time: {14:03:22 - 11/12/2026}", 1}},
         {}},
        {"mode 1 keeps chat and media closed", commandMode(1), "!say hi", "Owner", false, {}, {}, {}},
        {"mode 2 opens chat and media",
         commandMode(2),
         "!say hi",
         "Friend",
         false,
         {"say(hi) Friend 20"},
         {},
         {}},
        {"console only refuses a user", {}, "!createclan ABC", "Owner", false, {}, {}, {}},
        {"console only takes the bot's own name",
         {},
         "!createclan ABC",
         "QUARVEL",
         false,
         {"createclan(ABC) QUARVEL 999"},
         {{"Clan creation started.", 1}},
         {}},
        {"a handler that does not take it", {}, "!mail", "Friend", false, {"mail() Friend 20"}, {}, {}},
    });
}

TEST(ParseCommand, AnswerRouting) {
    // With WhisperCmds on, each line of a multi-line answer gets its own "/w speaker " prefix.
    // !getpass whispers even with the option off. An answer to a chat user loses its leading slash
    // ("/me waves" becomes "me waves"), but the console's double-slash echo keeps it. A double
    // slash sends the answer to the channel and never whispers, even a forced whisper. Console
    // answers are shown, not queued. A failing handler stays silent, and its console command is
    // not forwarded to the server.
    run({
        {"whisper prefix on every line, empty lines dropped",
         whisperCmds,
         "!users",
         "Mod",
         false,
         {"users() Mod 60"},
         {{"/w Mod Users: a, b", 1}, {"/w Mod Users: c", 1}},
         {}},
        {"two lines as channel talk",
         {},
         "!users",
         "Mod",
         false,
         {"users() Mod 60"},
         {{"Users: a, b", 1}, {"Users: c", 1}},
         {}},
        {"forced whisper without WhisperCmds",
         {},
         "!getpass",
         "Owner",
         false,
         {"getpass() Owner 100"},
         {{"/w Owner Current Password: [tulip]", 1}},
         {}},
        {"an answer line to a chat user never begins with a slash",
         whisperCmds,
         "!greet",
         "Owner",
         false,
         {"greet() Owner 100"},
         {{"/w Owner me waves", 1}},
         {}},
        {"the console's echoed answer may be a server command",
         whisperCmds,
         "//greet",
         "",
         true,
         {"greet() Quarvel 1000 console echo"},
         {{"/me waves", 1}},
         {}},
        {"console answers in light green",
         whisperCmds,
         "/users",
         "Quarvel",
         true,
         {"users() Quarvel 1000 console"},
         {},
         {{{"Users: a, b", LightGreen}}, {{"Users: c", LightGreen}}}},
        {"double slash sends it to the channel",
         whisperCmds,
         "//ver",
         "Quarvel",
         true,
         {"ver() Quarvel 1000 console echo"},
         {{kVer, 1}},
         {}},
        {"double slash never whispers, even forced",
         {},
         "//getpass",
         "Quarvel",
         true,
         {"getpass() Quarvel 1000 console echo"},
         {{"Current Password: [tulip]", 1}},
         {}},
        {"a user's double slash is not whispered either",
         whisperCmds,
         "//ver",
         "Friend",
         false,
         {"ver() Friend 20 echo"},
         {{kVer, 1}},
         {}},
        {"silent answer", {}, "!ban x", "Mod", false, {"ban(x) Mod 60"}, {}, {}},
        {"a failing handler is silent", {}, "!cinfo x", "Friend", false, {"cinfo(x) Friend 20"}, {}, {}},
        {"a failing handler's command is not sent on",
         {},
         "/cinfo x",
         "Quarvel",
         true,
         {"cinfo(x) Quarvel 1000 console"},
         {},
         {}},
    });
}

TEST(ParseCommand, SpeakersWordsNeverBecomeServerCommands) {
    // Leading slashes in the speaker's words are removed before they are echoed, so "//BAN" comes
    // back as "BAN". Only the console's own words keep theirs.
    run({
        {"echoed slash removed",
         {},
         "!ping /ban Owner",
         "Friend",
         false,
         {"ping(/ban Owner) Friend 20"},
         {{"ban had a ping of 16ms at logon.", 1}},
         {}},
        {"every echoed slash removed",
         {},
         "!ping //BAN",
         "Friend",
         false,
         {"ping(//BAN) Friend 20"},
         {{"BAN had a ping of 16ms at logon.", 1}},
         {}},
        {"echoed and whispered",
         whisperCmds,
         "!ping /ban",
         "Friend",
         false,
         {"ping(/ban) Friend 20"},
         {{"/w Friend ban had a ping of 16ms at logon.", 1}},
         {}},
        {"the console's words are its own",
         {},
         "//ping /me",
         "Quarvel",
         true,
         {"ping(/me) Quarvel 1000 console echo"},
         {{"/me had a ping of 16ms at logon.", 1}},
         {}},
    });
}

TEST(ParseCommand, UnknownCommands) {
    // An unknown console command goes to the server with its blanks untouched, minus one leading
    // slash if doubled. A table word with no handler is forwarded too. /setpass, /chanpass and
    // /setkey are never sent, even inside a chain where /chpw still goes. A user's unknown command
    // does nothing.
    run({
        {"from the console to the server as typed",
         {},
         "/who Op  Bots",
         "Quarvel",
         true,
         {},
         {{"/who Op  Bots", 1}},
         {}},
        {"a double slash is dropped once",
         {},
         "//who Op Bots",
         "Quarvel",
         true,
         {},
         {{"/who Op Bots", 1}},
         {}},
        {"a table word without handler goes on too",
         {},
         "/Join Op Room",
         "Quarvel",
         true,
         {},
         {{"/Join Op Room", 1}},
         {}},
        {"a password never leaves in the clear", {}, "/setpass hunter2", "Quarvel", true, {}, {}, {}},
        {"nor a key", {}, "/chpw on; /chanpass x; /setkey 1234", "Quarvel", true, {}, {{"/chpw on", 1}}, {}},
        {"from a user nothing", {}, "!who Op Bots", "Owner", false, {}, {}, {}},
    });
}

TEST(ParseCommand, FamiliesInOrderWithTheScriptHookSecond) {
    ParserHarness h;
    h.scripts.answerWord = "ver";
    h.scripts.answer = "script ver";
    // The script hook answers ver, so the ver handler is never called. It is never asked about
    // ban, because moderation takes ban first. It is asked about time without answering, so the
    // time handler runs.
    h.parser.ParseCommand("!ver", "Friend", false);
    h.parser.ParseCommand("!ban x", "Mod", false);
    h.parser.ParseCommand("!time", "Friend", false);
    EXPECT_EQ(h.scripts.asked, (std::vector<std::string>{"ver", "time"}));  // moderation took the ban
    EXPECT_EQ(h.calls, (std::vector<std::string>{"ban(x) Mod 60", "time() Friend 20"}));
    EXPECT_EQ(h.queue.lines,
              (std::vector<QueuedLine>{{"script ver", 1}, {"Current time: {14:03:22 - 11/12/2026}", 1}}));
}

TEST(ParseCommand, SettingsAreReadAtEveryCommand) {
    ParserHarness h;
    // This handler flips WhisperCmds. The first answer is whispered because routing reads the
    // setting after the handler has turned it on; the second goes to the channel because "off" has
    // already cleared it.
    h.registry.attach("whispercmds", [&h](CommandCall& c) {
        return "WhisperCmds" + ToggleOption(h.settings.WhisperCmds, c.wordAt(0));
    });
    h.parser.ParseCommand("!whispercmds on", "Owner", false);
    h.parser.ParseCommand("!whispercmds off", "Owner", false);
    h.parser.ParseCommand("!ver", "Owner", false);
    // The answer of the switch is routed by the new setting.
    EXPECT_EQ(h.queue.lines,
              (std::vector<QueuedLine>{
                  {"/w Owner WhisperCmds enabled.", 1}, {"WhisperCmds disabled.", 1}, {kVer, 1}}));
}

TEST(ToggleOption, WordsComparedExactly) {
    struct Row {
        bool before;
        const char* word;
        bool after;
        const char* suffix;
    };
    // Only exact "on"/"1" enable and exact "off"/"0" disable. Anything else, "ON", " on", "" and
    // "yes" included, leaves the option as it was and reports " is enabled." or " is disabled." to
    // match.
    const Row rows[] = {
        {false, "on", true, " enabled."},      {false, "1", true, " enabled."},
        {true, "off", false, " disabled."},    {true, "0", false, " disabled."},
        {false, "ON", false, " is disabled."}, {true, "", true, " is enabled."},
        {true, "yes", true, " is enabled."},   {false, " on", false, " is disabled."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        bool option = r.before;
        EXPECT_EQ(ToggleOption(option, r.word), r.suffix);
        EXPECT_EQ(option, r.after);
    }
}

}  // namespace
}  // namespace quarvel::test
