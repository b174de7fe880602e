// Scripts that call back at odd moments, hand over odd values, or outlive the run that started them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "core/colors.h"
#include "script_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;


bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// A talk event from Bob, past the flood filters.
void talk(ScriptBot& b, const std::string& text) {
    b.h.clock.advance(5000);
    b.event(5, 0, 0, "Bob", text);
}

// Promise reactions are the engine's own deferred work: they run from the event loop after the script
// that made them has returned, outside the host's bookkeeping.

TEST(ScriptReactions, AReloadFromAReactionLeavesTheBotRunning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScriptBot b(Files{{"p.txt",
                               "function Event_Usertalk(name, flags, text) {\n"
                               "  Promise.resolve().then(function () {\n"
                               "    var kept = [];\n"
                               "    for (var i = 0; i < 1000; i++) kept.push('x' + i);\n"
                               "    BotCommand('/rs', myUsername, true);\n"
                               "    AddChat(65280, 'after reload ' + kept.length);\n"
                               "  });\n"
                               "}\n"}});
            b.enterChat();
            talk(b, "reload please");
            QCoreApplication::processEvents();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ScriptReactions, ScriptsCannotLeaveCodeForLater) {
    // Deferred code would run outside every event: no time limit, no error report, no pause.
    ScriptBot b(Files{{"p.txt",
                       "function Event_Usertalk(name, flags, text) {\n"
                       "  Promise.resolve().then(function () { AddChat(65280, 'reaction ran'); });\n"
                       "}\n"}});
    b.enterChat();
    b.mark();
    talk(b, "spin");
    QCoreApplication::processEvents();
    EXPECT_THAT(b.lines(), Not(Contains("reaction ran")));
    EXPECT_THAT(
        b.lines(),
        Contains(HasSubstr(
            "Error Running VBScript File(p.txt:OnUserTalk) #500 ReferenceError: Promise is not defined")));
}

TEST(ScriptReactions, NoReactionRunsWhileScriptingIsOff) {
    ScriptBot b(Files{{"p.txt",
                       "function Event_Usertalk(name, flags, text) {\n"
                       "  Promise.resolve().then(function () { AddQ('said by a paused script', 1); });\n"
                       "}\n"}});
    b.enterChat();
    talk(b, "hello");
    b.h.bot.inputLine("/vbscript off");
    QCoreApplication::processEvents();
    b.h.clock.advance(10000);
    EXPECT_THAT(b.said(), Not(Contains("said by a paused script")));
}

size_t valuesIn(const ScriptValue& v) {
    size_t n = 1;
    for (const ScriptValue& e : v.list) n += valuesIn(e);
    for (const auto& f : v.fields) n += valuesIn(f.second);
    return n;
}

// A value that holds itself six times is six references, yet every level of nesting multiplies them; at
// twenty references the conversion would not end in the bot's lifetime, and the time limit cannot stop
// it because it runs outside script code.
TEST(ScriptValues, AValueThatHoldsItselfConvertsInBoundedSize) {
    ensureQtApplication();
    QjsScriptEngine engine(std::chrono::milliseconds(300));
    ASSERT_TRUE(engine.addCode(
        "m.txt",
        "function Selfish(k) { var a = []; for (var i = 0; i < k; i++) a.push(a); return a; }\n"
        "function Shared(k) { var leaf = [1, 2, 3, 4, 5, 6]; var a = leaf;\n"
        "  for (var d = 0; d < 8; d++) { var next = []; for (var i = 0; i < k; i++) next.push(a);"
        " a = next; }\n"
        "  return a; }\n"));
    for (const char* procedure : {"Selfish", "Shared"}) {
        SCOPED_TRACE(procedure);
        const std::optional<ScriptValue> v = engine.run("m.txt", procedure, {ScriptValue::of(6)});
        ASSERT_TRUE(v.has_value() || engine.lastError().number != ScriptError::kNoSuchProcedure);
        if (v) {
            EXPECT_LE(valuesIn(*v), size_t{100000});
        }
    }
}

// Download completions are looked up by name in the module that started the download.
struct FetchBot : ScriptBot {
    FetchBot()
        : ScriptBot(Files{
              {"global.txt", "function SharedDone(text, ok) { AddChat(65280, 'shared done ' + text); }\n"},
              {"p.txt",
               "function Event_ParseCommand(word, args) {\n"
               "  if (word != 'fetch') return;\n"
               "  scInet.OpenURL('http://example.test/' + args, args);\n"
               "  return true;\n"
               "}\n"
               "function f(text, ok) { AddChat(65280, 'f done ' + text); }\n"
               "function g(text, ok) { AddChat(65280, 'g done ' + text); }\n"}}) {
        enterChat();
        mark();
    }
    void fetch(const std::string& procedure) {
        h.bot.inputLine("/fetch " + procedure);
        h.http.answer({true, procedure});
    }
};

TEST(ScriptInetCompletions, AProcedureNamedFIsCalledLikeAnyOther) {
    FetchBot b;
    b.fetch("g");
    b.fetch("f");
    EXPECT_THAT(b.lines(), Contains("g done g"));
    EXPECT_THAT(b.lines(), Contains("f done f"));
}

TEST(ScriptInetCompletions, AProcedureOfTheGlobalModuleIsCalled) {
    FetchBot b;
    b.fetch("SharedDone");
    EXPECT_THAT(b.lines(), Contains("shared done SharedDone"));
}

// Load mode pauses the scripts for a while; the owner's VBScripting setting is not the pause.
TEST(ScriptSwitch, ASaveDuringLoadModeKeepsTheOwnersSetting) {
    ScriptBot b(
        Files{{"a.txt", "function Event_Usertalk(name, flags, text) { AddChat(65280, 'heard ' + text); }\n"}},
        Options{"[Ops]\r\nLoadUpper=6\r\nLoadLower=4\r\n"});
    b.enterChat();
    for (const char* name : {"u1", "u2", "u3", "u4", "u5", "u6"})
        b.event(1, 0, 0, name, "RATS 0 0 0 0 0 0 0 0 RATS");
    b.h.bot.mnuSaveAll();  // the owner saves while the channel is crowded
    b.mark();
    b.event(3, 0, 0, "u5", "");
    b.event(3, 0, 0, "u6", "");
    b.event(5, 0, 0, "u1", "after load mode");
    EXPECT_THAT(b.lines(), Contains("[Bot] VBScripting re-enabled."));
    EXPECT_THAT(b.lines(), Contains("heard after load mode"));
    EXPECT_THAT(b.h.dir.read("settings.ini").value_or(""), HasSubstr("VBScripting=True"));
}

TEST(ScriptSwitch, ASaveDuringOwnFloodModeKeepsTheOwnersSetting) {
    ScriptBot b(Files{{"a.txt", "var a = 1;\n"}});
    b.enterChat();
    b.h.bot.inputLine("/floodmode own");
    b.h.bot.mnuSaveAll();
    std::string ini = b.h.dir.read("settings.ini").value_or("");
    // Nothing "own" switches on is the owner's: every key keeps its value.
    for (const char* kept : {"VBScripting=True", "IgnoreGuests=False", "BotBan=False"})
        EXPECT_THAT(ini, HasSubstr(kept));
    // A switch the owner sets himself is his again.
    b.h.bot.inputLine("/botban on");
    b.h.bot.mnuSaveAll();
    ini = b.h.dir.read("settings.ini").value_or("");
    EXPECT_THAT(ini, HasSubstr("BotBan=True"));
    EXPECT_THAT(ini, HasSubstr("IgnoreGuests=False"));
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

TEST(ScriptCallbacks, TimersAndDownloadsThatSpinReloadOrDisconnect) {
    ScriptBot b(
        Files{{"t.txt",
               "var ticks = 0;\n"
               "function Event_Load() { scTimer.Interval = 1000; AddChat(65280, 'loaded'); }\n"
               "function scTimer_Timer() {\n"
               "  ticks++;\n"
               "  AddChat(65280, 'tick ' + ticks);\n"
               "  if (ticks == 1) { while (true) {} }\n"
               "  if (ticks == 2) BotCommand('/rs', myUsername, true);\n"
               "}\n"
               "function Event_ParseCommand(word) {\n"
               "  if (word == 'spinfetch') { scInet.OpenURL('http://example.test/', 'Spin'); return true; }\n"
               "  if (word == 'quitfetch') { scInet.OpenURL('http://example.test/', 'Quit'); return true; }\n"
               "}\n"
               "function Spin(text, ok) { while (true) {} }\n"
               "function Quit(text, ok) { BotCommand('/disconnect', myUsername, true); "
               "AddChat(65280, 'quit done'); }\n"}});
    b.enterChat();
    b.mark();
    b.h.clock.advance(1000);  // spins, interrupted
    b.h.clock.advance(1000);  // reloads once it has returned; the timer keeps its interval
    b.h.clock.advance(1000);
    b.h.bot.inputLine("/spinfetch");
    b.h.http.answer({true, "x"});
    b.h.bot.inputLine("/quitfetch");
    b.h.http.answer({true, "x"});
    const std::vector<std::string> lines = b.lines();
    EXPECT_TRUE(containsInOrder(
        b.coloured(),
        {{{"tick 1", Green}},
         {{"Error Running VBScript File(t.txt:scTimer) #18 Script interrupted: it ran longer than 300 ms",
           Orange}},
         {{"tick 2", Green}},
         {{"loaded", Green}},
         {{"Script files loaded: t.txt (1 scripts)", Silver}},
         {{"tick 1", Green}},
         {{"Error Running VBScript File(t.txt:Spin) #18 Script interrupted: it ran longer than 300 ms",
           Orange}},
         {{"quit done", Green}}}));
}

TEST(ScriptFiles, OddFilesLoadOrFailOneByOne) {
    std::string huge;
    for (int i = 0; i < 2000; ++i) huge += "var v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    huge += "function Event_Load() { AddChat(65280, 'huge ' + v1999); }\n";
    ScriptBot b(Files{
        {"binary.txt", std::string("\x7F"
                                   "ELF\x02\x01\x01\0\0\0\0\xFF\xFE",
                                   14)},
        {"latin.txt", "function Event_Load() { AddChat(65280, 'caf\xE9'); }\n"},
        {"bom.txt",
         "\xEF\xBB\xBF"
         "function Event_Load() { AddChat(65280, 'bom'); }\n"},
        {"nul.txt", std::string("function Event_Load() { AddChat(65280, 'nul'); }\n\0\0", 51)},
        {"huge.txt", huge},
        {"a b \xFF.txt", "function Event_Load() { AddChat(65280, 'odd name'); }\n"},
        {"closes.txt", "}); AddChat(65280, 'outside'); (function () {\n"},
        {"returns.txt", "return 5;\n"},
    });
    const std::vector<std::string> texts = b.h.view.texts();
    for (const char* shown : {"caf\xE9", "bom", "huge 1999", "odd name"}) EXPECT_THAT(texts, Contains(shown));
    EXPECT_TRUE(anyLineHas(texts, "Error Loading VBScript File(binary.txt)"));
    EXPECT_TRUE(anyLineHas(texts, "(8 scripts)"));
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

// A module's procedures are its names at the moment of the event, as the language has them.
TEST(ScriptCallbacks, AModuleThatDropsOrReplacesItsHandlerIsTakenAtItsWord) {
    ScriptBot b(Files{{"once.txt",
                       "function Event_Usertalk(name, flags, text) {\n"
                       "  AddChat(65280, 'once heard ' + text);\n"
                       "  Event_Usertalk = undefined;\n"
                       "}\n"},
                      {"swap.txt",
                       "function later(name, flags, text) { AddChat(65280, 'swap later ' + text); }\n"
                       "function Event_Usertalk(name, flags, text) {\n"
                       "  AddChat(65280, 'swap first ' + text);\n"
                       "  Event_Usertalk = later;\n"
                       "}\n"}});
    b.enterChat();
    b.mark();
    talk(b, "one");
    talk(b, "two");
    std::vector<std::string> heard;
    for (const std::string& l : b.lines())
        if (l.rfind("once", 0) == 0 || l.rfind("swap", 0) == 0 || l.rfind("Error", 0) == 0)
            heard.push_back(l);
    EXPECT_EQ(heard, (std::vector<std::string>{"once heard one", "swap first one", "swap later two"}));
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

// Warcraft III clients send UTF-8 names; a name a script was handed must lead back to the same user.
TEST(ScriptValues, ANameFromAnEventLeadsBackToTheSameUser) {
    const std::string name = "J\xC3\xB6hn";  // UTF-8 for a name with an o-umlaut
    ScriptBot b(Files{{"j.txt",
                       "function Event_UserJoins(name) {\n"
                       "  AddChat(65280, 'access ' + getUserAccess(name));\n"
                       "  AddQ('/w ' + name + ' welcome', 1);\n"
                       "}\n"}});
    b.h.dir.write("users.txt", "\"" + name + "\",100,\"\",\"\"\r\n");
    b.h.bot.mnuReloadAll();
    b.enterChat();
    b.h.bnet.clearSent();
    b.mark();
    b.event(2, 0, 0, name, "PX3W 0 0 0");
    b.h.clock.advance(10000);
    EXPECT_THAT(b.lines(), Contains("access 100"));
    EXPECT_THAT(b.said(), Contains("/w " + name + " welcome"));
}

}  // namespace
}  // namespace quarvel::test
