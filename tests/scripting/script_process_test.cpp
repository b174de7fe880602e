// Scripts in the script-host process: what a script does there never ends, freezes or crashes the bot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/colors.h"
#include "fakes/no_script_engine.h"
#include "script_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

std::string procFile(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int countHaving(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

// Nesting deeper than the engine's own recursion can follow: a value, and a regular expression (one
// built-in call, so no time limit comes first).
constexpr char kDeepNesting[] = "var a = []; for (var i = 0; i < 100000; i++) a = [a]; String(a);";
constexpr char kDeepGroups[] = "new RegExp('('.repeat(100000) + ')'.repeat(100000)).test('');";
// More memory than the host may have.
constexpr char kHugeRepeat[] = "var s = 'xx'.repeat(Math.pow(2, 30)); s.length;";


TEST(ScriptHostProcess, RunsUnderItsLimits) {
    struct Case {
        std::string options;
        std::string addressSpace;
    };
    for (const Case& c : {Case{"", "536870912"}, Case{"ScriptMemoryMB=256\r\n", "268435456"}}) {
        SCOPED_TRACE(c.options);
        ScriptBot b(Files{{"a.txt", "function Event_Load() { AddChat(65280, 'up'); }\n"}},
                    Options{c.options});
        ASSERT_THAT(b.h.view.texts(), Contains("up"));
        const pid_t pid = b.engine.hostPid();
        ASSERT_GT(pid, 0);
        std::istringstream limits(procFile(pid, "limits"));
        std::map<std::string, std::string> soft;
        for (std::string line; std::getline(limits, line);)
            if (line.size() > 26) {
                std::istringstream values(line.substr(26));
                values >> soft[line.substr(0, line.find_last_not_of(' ', 25) + 1)];
            }
        EXPECT_EQ(soft["Max address space"], c.addressSpace);
        EXPECT_EQ(soft["Max cpu time"], "3600");
        EXPECT_THAT(procFile(pid, "status"), HasSubstr("NoNewPrivs:\t1"));
        std::vector<std::string> fds;
        for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
            fds.push_back(e.path().filename().string());
        EXPECT_EQ(fds, std::vector<std::string>{"3"});
    }
}

// Each probe ends or overruns the host; the bot restarts it with one line, answers chat and saves.
TEST(ScriptHostProcess, WhatEndsTheHostLeavesTheBotRunning) {
    struct Probe {
        std::string name;
        std::string code;
        std::function<void(ProbeBot&)> provoke;
        std::string line;  // the start of the restart line
    };
    const std::vector<Probe> probes = {
        {"deep nesting at load", std::string("function Event_Load() { ") + kDeepNesting + " }\n",
         [](ProbeBot&) {}, "Script host restarted: probe.txt Event_Load: it crashed (SIGSEGV)"},
        {"deep nesting in a chat event",
         std::string("function Event_Usertalk(n, f, t) { if (t == 'go') { ") + kDeepGroups + " } }\n",
         [](ProbeBot& b) { b.talk("go"); },
         "Script host restarted: probe.txt Event_Usertalk: it crashed (SIGSEGV)"},
        {"huge repeat in a chat event",
         std::string("function Event_Usertalk(n, f, t) { if (t == 'go') { ") + kHugeRepeat + " } }\n",
         [](ProbeBot& b) { b.talk("go"); },
         "Script host restarted: probe.txt Event_Usertalk: it ran out of memory"},
        {"huge repeat in the timer",
         std::string("function Event_Usertalk(n, f, t) { if (t == 'go') scTimer.Interval = 1000; }\n"
                     "function scTimer_Timer() { scTimer.Interval = 0; ") +
             kHugeRepeat + " }\n",
         [](ProbeBot& b) {
             b.talk("go");
             b.h.clock.advance(1000);
         },
         "Script host restarted: probe.txt scTimer_Timer: it ran out of memory"},
        // One call that runs on for seconds and deep into the stack: the host overruns or crashes first,
        // depending on the machine.
        {"a built-in call that runs on",
         "function Event_ParseCommand(w) { if (w == 'go') return new Array(1 << 25).fill(1).sort().length; "
         "}\n",
         [](ProbeBot& b) { b.talk("!go"); }, "Script host restarted: probe.txt Event_ParseCommand: "},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        // The real time limit: a slow machine still builds the deep value in it.
        ProbeBot b(p.code + "function Event_ServerInfo(m) { AddChat(65280, 'still here: ' + m); }\n",
                   std::chrono::seconds(3));
        p.provoke(b);
        b.mark();
        EXPECT_EQ(countHaving(b.h.view.texts(), p.line), 1) << ::testing::PrintToString(b.h.view.texts());
        EXPECT_LT(b.commandAnswered(), std::chrono::milliseconds(1000));
        // The host is back with the module loaded.
        b.event(18, 0, 0, "", "hello");
        EXPECT_THAT(b.lines(), Contains("still here: hello"));
        b.expectExitSave();
    }
}

// A host that never answers: the bot waits the run-time limit and one second, no longer.
TEST(ScriptHostProcess, AHostThatGivesNoResultIsEndedAfterTheLimit) {
    TempFolder programs;
    programs.write("silent-host", "#!/bin/sh\nexec sleep 60\n");
    std::filesystem::permissions(programs.path() / "silent-host", std::filesystem::perms::owner_all);
    ProcessScriptEngine engine(programs.path() / "silent-host", std::chrono::milliseconds(300));
    BotHarness h{{}, {}, &engine};
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\nVBScripting=True\r\n");
    h.dir.write("scripts/t.txt", "function Event_Load() {}\n");
    const auto start = std::chrono::steady_clock::now();
    h.bot.Load();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1300));
    EXPECT_LT(took, std::chrono::milliseconds(4000));
    // Once: the next host starts without the module.
    EXPECT_EQ(countHaving(h.view.texts(), "Script host restarted: t.txt loading: no result within 1300 ms"), 1);
    EXPECT_THAT(h.view.texts(), Contains("Script files loaded: t.txt (1 scripts)"));
}

TEST(ScriptHostProcess, AModuleThatKeepsEndingTheHostIsSwitchedOffUntilTheReload) {
    ProbeBot b(
        std::string("function Event_Usertalk(n, f, t) { AddChat(65280, 'heard ' + t); if (t == 'go') { ") +
        kDeepGroups + " } }\n");
    b.mark();
    for (int i = 0; i < 4; ++i) b.talk("go");
    b.talk("after");
    const std::vector<std::string> lines = b.lines();
    EXPECT_EQ(countHaving(lines, "Script host restarted: probe.txt Event_Usertalk: "), 3);
    EXPECT_THAT(lines,
                Contains("probe.txt ended the script host 3 times within a minute; it is off until the "
                         "scripts are reloaded."));
    EXPECT_EQ(countHaving(lines, "heard go"), 3);
    EXPECT_THAT(lines, Not(Contains("heard after")));
    b.h.bot.mnuReloadScripts();
    b.talk("again");
    EXPECT_THAT(b.lines(), Contains("heard again"));
}

// A timer handler that fails or never ends at interval 1 is slowed down to once a minute, its error line
// written once a minute with a count, and the bot answers chat throughout.
TEST(ScriptHostProcess, AFailingTimerHandlerIsSlowedAndItsErrorsCounted) {
    for (const std::string body : {"throw new Error('broken');", "while (true) {}"}) {
        SCOPED_TRACE(body);
        ProbeBot b("function Event_Load() { scTimer.Interval = 1; }\nfunction scTimer_Timer() { " + body +
                   " }\n");
        for (int s = 0; s < 150; ++s) b.h.clock.advance(1000);
        const std::vector<std::string> lines = b.h.view.texts();
        EXPECT_EQ(countHaving(lines, "scTimer_Timer keeps failing; scTimer.Interval is now 2 ms."), 1);
        EXPECT_EQ(b.engine.hostPid() > 0, true);
        // Ticks at 1, 2, 4, ... ms up to a minute; one error line a minute of those.
        const int errors = countHaving(lines, "Error Running VBScript File(probe.txt:scTimer) #");
        EXPECT_GE(errors, 2);
        EXPECT_LE(errors, 4);
        EXPECT_GE(countHaving(lines, " more times)"), 1) << ::testing::PrintToString(lines);
        EXPECT_LT(b.commandAnswered(), std::chrono::milliseconds(1000));
        b.expectExitSave();
    }
}

// An engine whose runs fail with an exception of the C++ kind, as one out of memory does.
class ThrowingEngine final : public ScriptEngine {
  public:
    int resets = 0;
    void reset() override { ++resets; }
    void addObject(std::string_view, ScriptObject&, bool) override {}
    [[nodiscard]] bool addCode(std::string_view, std::string_view) override { return true; }
    [[nodiscard]] std::optional<ScriptValue> run(std::string_view, std::string_view procedure,
                                                 const std::vector<ScriptValue>&) override {
        if (procedure == "Event_ParseCommand") throw std::bad_alloc();
        return none_.run({}, procedure, {});
    }
    [[nodiscard]] std::optional<ScriptValue> evaluate(std::string_view e) override {
        return none_.evaluate(e);
    }
    [[nodiscard]] const ScriptError& lastError() const override { return none_.lastError(); }

  private:
    NoScriptEngine none_;
};

TEST(ScriptHostFailures, AnExceptionFromTheEngineIsTheScriptsErrorAndLaterReloadsStillRun) {
    ThrowingEngine engine;
    BotHarness h{{}, {}, &engine};
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\nVBScripting=True\r\n");
    h.dir.write("scripts/t.txt", "function Event_ParseCommand() {}\n");
    h.bot.Load();
    const int loads = engine.resets;
    for (int i = 0; i < 3; ++i) h.bot.inputLine("/whatever");
    EXPECT_EQ(countHaving(h.view.texts(), "Error Running VBScript File(t.txt:OnCommand) #5 "), 1);
    h.bot.mnuReloadScripts();
    EXPECT_EQ(engine.resets, loads + 1);
    EXPECT_EQ(h.desktop.ended, 0);
}

TEST(BotVars, CurrentChannelIsTheChannelTheBotIsIn) {
    ScriptBot b(Files{
        {"c.txt", "function Event_ParseCommand(w) { if (w == 'where') return BotVars.CurrentChannel; }\n"}});
    b.enterChat();
    b.h.bot.mnuReloadScripts();  // a script loaded after the bot joined still knows where it is
    b.mark();
    b.h.bot.inputLine("/where");
    EXPECT_THAT(b.lines(), Contains("Op QuarvelBot"));
}

}  // namespace
}  // namespace quarvel::test
