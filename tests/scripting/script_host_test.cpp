/*
 * Exercises the script host end to end through ScriptBot: which files load and in what order,
 * which events reach which modules and with what arguments, how return values veto or rewrite
 * joins, typed lines and commands, how a runaway script is stopped, and how load mode pauses
 * scripting. Each test builds a ScriptBot from a map of file names to script text, optionally with
 * ini text in Options, then drives it with event(), inputLine() and clock advances. Results are
 * read back as console lines, with or without their colours, and as the lines sent to the server
 * through said().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/colors.h"
#include "script_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// True when any line contains the runtime-error prefix anywhere in it; an empty list gives false.
// Tests use it to show that raising an event a module does not define produces no error.
bool hasErrorLine(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (l.find("Error Running VBScript File(") != std::string::npos) return true;
    return false;
}

// Names sort without regard to case (A.txt before b.txt before bad.txt), and global.txt is listed
// as Global with its Event_Load never raised, yet its shared() is callable from old.txt.bak;
// Notes.TXT, the dot-file and the tilde backup do not load, while the two files that fail still
// count toward the seven.
TEST(LoadScripts, FilesInNameOrderWithTheirMessages) {
    ScriptBot b({{"b.txt", "function Event_Load() { AddChat(65280, 'b loaded'); }"},
                 {"A.txt", "function Event_Load() { AddChat(65280, 'A loaded'); }"},
                 {"global.txt",
                  "function shared() { return 'shared'; }\nfunction Event_Load() { AddChat('never'); }"},
                 {"empty.txt", ""},
                 {"c.txt", "var unused = 0;"},  // raises none of global.txt's events
                 {"bad.txt", "var a = 1;\nvar b = ;\n"},
                 {"Notes.TXT", "AddChat('not a script');"},
                 {"old.txt.bak", "function Event_Load() { AddChat(65280, 'old ' + shared()); }"},
                 {".hidden.txt", "AddChat('hidden');"},
                 {"edit.txt~", "AddChat('backup');"}});
    const std::vector<Line> shown = b.h.shown();
    // Load errors come first, in name order, before any Event_Load output, and the summary comes
    // last; in bad.txt the column 9 is the ';' of 'var b = ;', counted from 1.
    EXPECT_TRUE(containsInOrder(
        shown,
        {{{"Error Loading VBScript File(bad.txt) #1002 SyntaxError: Expected token `numeric literal' Line: 2 "
           "Column: 9 Text: var b = ;",
           Orange}},
         {{"Error Loading VBScript File(empty.txt) #62 Input past end of file", Orange}},
         {{"A loaded", Green}},
         {{"b loaded", Green}},
         {{"old shared", Green}},
         {{"Script files loaded: A.txt, b.txt, bad.txt, c.txt, empty.txt, Global, old.txt.bak (7 scripts)",
           Silver}}}));
    const std::vector<std::string> texts = b.h.view.texts();
    for (const char* never : {"never", "not a script", "hidden", "backup"})
        EXPECT_THAT(texts, Not(Contains(::testing::HasSubstr(never))));
    EXPECT_FALSE(hasErrorLine(texts));
}

// In 'var = 1;' the '=' is the fifth character from the start of the file, so the reported column
// 5 is counted from 1 with no offset on the first line.
TEST(LoadScripts, ColumnsOfTheFirstLineCountFromTheStartOfTheFile) {
    ScriptBot b(std::map<std::string, std::string>{{"first.txt", "var = 1;\n"}});
    EXPECT_TRUE(containsInOrder(
        b.h.shown(),
        {{{"Error Loading VBScript File(first.txt) #1002 SyntaxError: Expected token `identifier' Line: "
           "1 Column: 5 Text: var = 1;",
           Orange}}}));
}

// With no files the summary still appears with an empty list and a count of zero, and the scripts
// directory exists afterwards; VBScripting=False skips loading, so neither the summary nor the
// file's AddChat output is shown.
TEST(LoadScripts, NoFilesAndScriptingOff) {
    ScriptBot none({});
    EXPECT_TRUE(containsInOrder(none.h.shown(), {{{"Script files loaded:  (0 scripts)", Silver}}}));
    EXPECT_TRUE(none.h.dir.exists("scripts"));

    ScriptBot off({{"a.txt", "AddChat('ran');"}}, Options{"VBScripting=False\r\n"});
    EXPECT_THAT(off.h.view.texts(), Not(Contains(::testing::HasSubstr("Script files loaded"))));
    EXPECT_THAT(off.h.view.texts(), Not(Contains("ran")));
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

// Every event procedure, each writing its name and arguments.
std::string allEvents(const std::string& module) {
    // show() prints the module name, the event name and the call's arguments joined by '|'; slice
    // turns the arguments object into an array so join can be used.
    std::string code = "function show(name, args) { AddChat(65280, '" + module +
                       " ' + name + '(' + Array.prototype.slice.call(args).join('|') + ')'); }\n";
    for (const char* e :
         {"Event_Load", "Event_LoggedOn", "Event_ChannelJoin", "Event_UserInChannel", "Event_UserJoins",
          "Event_UserLeaves", "Event_Usertalk", "Event_UserEmote", "Event_WhisperFromUser",
          "Event_WhisperToUser", "Event_FlagUpdate", "Event_ServerInfo", "Event_ServerError",
          "Event_PressedEnter", "Event_ParseCommand", "scTimer_Timer"})
        code += "function " + std::string(e) + "() { show('" + e + "', arguments); }\n";
    // These two definitions come after the loop's versions of the same names, so in JavaScript
    // they replace them: Event_Load starts scTimer at 1000 ms and the timer turns itself off after
    // its first tick, so scTimer_Timer shows up exactly once.
    code += "function Event_Load() { show('Event_Load', arguments); scTimer.Interval = 1000; }\n";
    code += "function scTimer_Timer() { show('scTimer_Timer', arguments); scTimer.Enabled = false; }\n";
    return code;
}

// none.txt defines no events, so the test checks that modules without a handler are skipped
// silently while all.txt sees every event in the order raised.
TEST(RaiseScriptEvent, EveryEventReachesTheModulesThatDefineItWithItsArguments) {
    ScriptBot b({{"all.txt", allEvents("all")}, {"none.txt", "var counter = 0;\nfunction helper() {}\n"}});
    b.enterChat();
    // Flags 0x10 reach the script as 16, and the RATS statstring comes out as product STAR, as the
    // expected Event_UserInChannel line shows.
    b.event(1, 0x10, 31, "Alice", "RATS 0 0 0 0 0 0 0 0 RATS");  // in channel
    b.event(2, 0, 47, "Bob", "PXES 0 0 0 0 0 0 0 0 PXES");       // joins
    b.h.clock.advance(5000);                                     // past the flood filters
    b.event(5, 0, 0, "Bob", "hello there");
    b.event(0x17, 0, 0, "Bob", "waves");
    b.event(4, 0, 0, "Bob", "psst");
    b.event(0x0A, 0, 0, "Bob", "hi Bob");
    b.event(9, 2, 47, "Bob", "PXES 0 0 0 0 0 0 0 0 PXES");
    b.h.clock.advance(5000);
    b.event(3, 0, 0, "Bob", "");
    b.event(0x12, 0, 0, "", "Server notice");
    b.event(0x13, 0, 0, "", "That user is not logged on.");
    // Both typed lines raise Event_PressedEnter; only the one starting with '/' also raises
    // Event_ParseCommand, split into word 'hello' and rest 'world', with the bot's own name,
    // access 1000 and console true.
    b.h.bot.inputLine("typed line");
    b.h.bot.inputLine("/hello world");
    b.h.clock.advance(1000);
    const std::vector<std::string> lines = b.h.view.texts();
    std::vector<std::string> seen;
    for (const std::string& l : lines)
        if (l.rfind("all ", 0) == 0) seen.push_back(l.substr(4));
    EXPECT_THAT(
        seen,
        ElementsAre("Event_Load()", "Event_LoggedOn(QuarvelBot|RATS||)", "Event_ChannelJoin(Op QuarvelBot)",
                    "Event_UserInChannel(Alice|16|[Starcraft(0 wins)]|31|STAR|RATS 0 0 0 0 0 0 0 0 RATS)",
                    "Event_UserJoins(Bob|0|[Starcraft Broodwar(0 wins)]|PXES 0 0 0 0 0 0 0 0 PXES|SEXP||47|0|"
                    "false|true)",
                    "scTimer_Timer()", "Event_Usertalk(Bob|0|hello there|0)", "Event_UserEmote(Bob|0|waves)",
                    "Event_WhisperFromUser(Bob|0|psst)", "Event_WhisperToUser(Bob|0|hi Bob)",
                    "Event_FlagUpdate(Bob|2|47|[Starcraft Broodwar(0 wins)])", "Event_UserLeaves(Bob|0)",
                    "Event_ServerInfo(Server notice)", "Event_ServerError(That user is not logged on.)",
                    "Event_PressedEnter(typed line)", "Event_PressedEnter(/hello world)",
                    "Event_ParseCommand(hello|world|QuarvelBot|1000|true)"));
    // The module without event procedures raised no error line for any of them.
    EXPECT_FALSE(hasErrorLine(lines));
    // Neither handler returned anything, so both typed lines, the command included, were still
    // sent.
    EXPECT_EQ(b.said(), (std::vector<std::string>{"typed line", "/hello world"}));
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

// a.txt's Event_UserJoins returns true for Spammer; b.txt still gets that join but its last
// argument is false, while Friend's join gives true. Event_PressedEnter shows the return rules:
// true withholds the line, a string replaces the text passed on to later modules and sent, an
// empty string leaves b an empty text and sends nothing, and a number changes nothing.
TEST(RaiseScriptEvent, JoinVetoAndEnterVeto) {
    ScriptBot b({{"a.txt",
                  "function Event_UserJoins(name) { return name == 'Spammer'; }\n"
                  "function Event_PressedEnter(text) {\n"
                  "  if (text == 'secret') return true;\n"
                  "  if (text == 'swap') return 'swapped';\n"
                  "  if (text == 'blank') return '';\n"
                  "  return 1;  // a number vetoes nothing\n"
                  "}\n"},
                 {"b.txt",
                  "function Event_UserJoins(name, f, d, s, p, c, ping, acc, safe, open) {\n"
                  "  AddChat(65280, 'b sees ' + name + ' open ' + open);\n"
                  "}\n"
                  "function Event_PressedEnter(text) { AddChat(65280, 'b sees ' + text); }\n"}});
    b.enterChat();
    b.event(2, 0, 0, "Spammer", "RATS 0 0 0 0 0 0 0 0 RATS");
    b.h.clock.advance(5000);
    b.event(2, 0, 0, "Friend", "RATS 0 0 0 0 0 0 0 0 RATS");
    for (const char* typed : {"secret", "swap", "blank", "plain"}) b.h.bot.inputLine(typed);
    std::vector<std::string> seen;
    for (const std::string& l : b.h.view.texts())
        if (l.rfind("b sees", 0) == 0) seen.push_back(l);
    EXPECT_THAT(seen, ElementsAre("b sees Spammer open false", "b sees Friend open true", "b sees secret",
                                  "b sees swapped", "b sees ", "b sees plain"));
    EXPECT_EQ(b.said(), (std::vector<std::string>{"swapped", "plain"}));
}

// ' hi ' from a.txt is shown trimmed as 'hi' beside b.txt's 'hi', each on its own light-green
// line; c.txt's throw gives a two-line error naming the file and OnCommand and adds no answer.
TEST(RaiseScriptEvent, CommandAnswersOfAllModulesAreJoined) {
    ScriptBot b(
        {{"a.txt",
          "function Event_ParseCommand(word, args, speaker, access, console) {\n"
          "  if (word == 'hello') return ' hi ';\n"
          "  if (word == 'quiet') return '   ';\n"
          "  if (word == 'taken') return true;\n"
          "}\n"},
         {"b.txt", "function Event_ParseCommand(word) { if (word == 'hello') return 'hi'; }\n"},
         {"c.txt", "function Event_ParseCommand(word) { if (word == 'hello') throw new Error('boom'); }\n"}});
    b.enterChat();
    // Clears what entering chat sent, so said() holds only what the typed commands let through.
    b.h.bnet.clearSent();
    b.mark();
    b.h.bot.inputLine("/hello");
    b.h.bot.inputLine("/quiet");
    b.h.bot.inputLine("/taken");
    // '/taken' returns true and '/quiet' returns only spaces; the expectation below shows neither
    // is sent, only '/unknown', which no module answers.
    b.h.bot.inputLine("/unknown");
    // A failing module adds nothing; the others' answers are one line each.
    EXPECT_TRUE(containsInOrder(b.coloured(),
                                {{{"Error Running VBScript File(c.txt:OnCommand) #5 Error: boom", Orange}},
                                 {{" Line: 1 Column: 0", Orange}},
                                 {{"hi", LightGreen}},
                                 {{"hi", LightGreen}}}));
    // Handled commands never reach the server; what no one takes does.
    EXPECT_EQ(b.said(), std::vector<std::string>{"/unknown"});
}

// loop.txt never returns for 'spin'; after 300 ms it is stopped with error #18, next.txt still
// hears both lines, and scTimer keeps ticking once per simulated second as the clock advances 2000
// ms.
TEST(RaiseScriptEvent, ARunawayScriptIsInterruptedAndTheBotGoesOn) {
    ScriptBot b(
        {{"loop.txt",
          "function Event_Usertalk(name, flags, text) {\n  if (text == 'spin') { while (true) {} }\n}\n"},
         {"next.txt",
          "function Event_Usertalk(name, flags, text) { AddChat(65280, 'next heard ' + text); }\n"
          "function Event_Load() { scTimer.Interval = 1000; }\n"
          "function scTimer_Timer() { AddChat(65280, 'tick ' + GetGTC()); }\n"}});
    b.enterChat();
    b.mark();
    b.event(5, 0, 0, "Bob", "spin");
    b.event(5, 0, 0, "Bob", "again");
    b.h.clock.advance(2000);
    EXPECT_TRUE(containsInOrder(
        b.coloured(),
        {{{"Error Running VBScript File(loop.txt:OnUserTalk) #18 Script interrupted: it ran longer "
           "than 300 ms",
           Orange}},
         {{"next heard spin", Green}},
         {{"next heard again", Green}},
         {{"tick 1000", Green}},
         {{"tick 2000", Green}}}));
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

// With LoadUpper=6 and LoadLower=4, the sixth user entering turns load mode on and scripts stop
// hearing talk; after two users leave, load mode ends with '[Bot] VBScripting re-enabled.' and
// talk is heard again.
TEST(ScriptSwitch, LoadModePausesScriptsAndItsEndResumesThemWithoutAReload) {
    ScriptBot b(
        {{"a.txt", "function Event_Usertalk(name, flags, text) { AddChat(65280, 'heard ' + text); }\n"}},
        Options{"[Ops]\r\nLoadUpper=6\r\nLoadLower=4\r\n"});
    b.enterChat();
    for (const char* name : {"u1", "u2", "u3", "u4", "u5", "u6"})
        b.event(1, 0, 0, name, "RATS 0 0 0 0 0 0 0 0 RATS");
    b.mark();
    b.event(5, 0, 0, "u1", "during load mode");
    b.event(3, 0, 0, "u5", "");
    b.event(3, 0, 0, "u6", "");
    b.event(5, 0, 0, "u1", "after load mode");
    std::vector<std::string> seen;
    for (const std::string& l : b.lines())
        if (l.rfind("heard", 0) == 0 || l.find("VBScripting") != std::string::npos) seen.push_back(l);
    EXPECT_THAT(seen, ElementsAre("[Bot] VBScripting re-enabled.", "heard after load mode"));
    const std::vector<std::string> all = b.h.view.texts();
    // The load summary appears exactly once in the whole console, so ending load mode resumed the
    // loaded scripts rather than loading them again.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Script files loaded: a.txt (1 scripts)"), 1);
}

}  // namespace
}  // namespace quarvel::test
