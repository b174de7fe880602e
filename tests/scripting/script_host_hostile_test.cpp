// Hostile scripts and a hostile script host: neither ends, freezes or crashes the bot, and neither gets
// more from it than a script running in the bot would.
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "script_harness.h"

namespace quarvel::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

int countHaving(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Children of this process that have ended but were never waited for.
int zombieChildren() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(e.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        n += parent == ::getpid() && state == 'Z';
    }
    return n;
}

// A bot with scripting on whose script host is `hostScript`, a shell program standing in for a host that
// has been taken over.
struct ForeignHostBot {
    TempFolder programs;
    std::unique_ptr<ProcessScriptEngine> engine;
    std::unique_ptr<BotHarness> h;

    explicit ForeignHostBot(const std::string& hostScript) {
        programs.write("host", "#!/bin/sh\n" + hostScript + "\n");
        std::filesystem::permissions(programs.path() / "host", std::filesystem::perms::owner_all);
        engine =
            std::make_unique<ProcessScriptEngine>(programs.path() / "host", std::chrono::milliseconds(300));
        h = std::make_unique<BotHarness>(std::vector<Module*>{}, nullptr, engine.get());
        h->dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\nVBScripting=True\r\n");
        h->dir.write("scripts/t.txt", "function Event_Load() {}\n");
    }
};

// `body` as one frame, written for the shell's printf.
std::string frame(const std::string& body) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    const std::string bytes = std::string{static_cast<char>(n), static_cast<char>(n >> 8),
                                          static_cast<char>(n >> 16), static_cast<char>(n >> 24)} +
                              body;
    std::string out;
    char octal[8];
    for (unsigned char c : bytes) {
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        out += octal;
    }
    return out;
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One call of the host to an object the bot does not have: object id, operation, member, no values.
const std::string kCall = frame("K" + std::string(4, '\xff') + std::string(9, '\0'));
// A result that is a list in a list in a list ..., deeper than any the engine makes.
const std::string kDeepResult =
    frame("R\001" + repeated(std::string("\004\001\000\000\000", 5), 100) + std::string(1, '\0'));

TEST(HostileScriptHost, WhatAForeignHostSendsNeverHoldsTheBot) {
    struct Probe {
        std::string name;
        std::string host;
    };
    const std::vector<Probe> probes = {
        {"a length of 4 GB",
         "printf '" + frame("R").replace(0, 16, R"(\377\377\377\377)") + "' >&3; exec sleep 60"},
        {"random bytes", "head -c 100000 /dev/urandom >&3; exec sleep 60"},
        {"an unknown message", "printf '" + frame("Z") + "' >&3; exec sleep 60"},
        {"a result nested too deep", "printf '" + kDeepResult + "' >&3; exec sleep 60"},
        // Calls without end, their answers never read: the bot's answers fill the socket.
        {"calls it never reads the answers to",
         "exec >&3 2>/dev/null; while :; do printf '" + repeated(kCall, 64) + "'; done"},
        // Calls without end, the answers read and thrown away.
        {"calls without end",
         "cat <&3 >/dev/null & exec >&3 2>/dev/null; while :; do printf '" + repeated(kCall, 64) + "'; done"},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        ForeignHostBot b(p.host);
        const auto start = Clock::now();
        b.h->bot.Load();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
        EXPECT_EQ(countHaving(b.h->view.texts(), "Script host restarted: t.txt loading: "), 1)
            << ::testing::PrintToString(b.h->view.texts());
        EXPECT_THAT(b.h->view.texts(), Contains("Script files loaded: t.txt (1 scripts)"));
        EXPECT_EQ(b.h->desktop.ended, 0);
    }
}


TEST(HostileScripts, RestartsLeaveNoDescriptorOrZombieBehind) {
    ProbeBot b(
        "function Event_Usertalk(n, f, t) { if (t == 'die') { var a = []; "
        "for (var i = 0; i < 100000; i++) a = [a]; String(a); } if (t == 'spin') while (true) {} }\n");
    b.talk("warm up");
    const size_t before = openDescriptors();
    for (int i = 0; i < 3; ++i) {
        b.h.bot.mnuReloadScripts();  // a reload clears the crash count
        b.talk("die");
    }
    b.talk("after");
    EXPECT_EQ(countHaving(b.h.view.texts(), "Script host restarted: probe.txt Event_Usertalk: "), 3)
        << ::testing::PrintToString(b.h.view.texts());
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(zombieChildren(), 0);
}

// Calls back into the bot: a command that raises the event that runs it again, a reload from inside a
// running event, a flood of queued lines. The bot stays up, bounded, and the reload comes after the event.
TEST(HostileScripts, CallsBackIntoTheBotStayBounded) {
    ProbeBot b(
        "function Event_PressedEnter(t) { BotCommand(t, 'QuarvelBot', true); }\n"
        "function Event_ParseCommand(w) { if (w == 'again') BotCommand('/again', 'QuarvelBot', true); }\n"
        "function Event_Usertalk(n, f, t) {\n"
        "  if (t == 'reload') { BotCommand('/reloadscript', 'QuarvelBot', true); AddChat(65280, 'still in'); "
        "}\n"
        "  if (t == 'flood') for (;;) AddQ('x'.repeat(10000));\n"
        "}\n"
        "function Event_Load() { AddChat(65280, 'loaded'); }\n");
    b.mark();
    b.h.bot.inputLine("/again");
    EXPECT_EQ(b.h.desktop.ended, 0);

    b.mark();
    b.talk("reload");
    std::vector<std::string> lines = b.lines();
    const auto in = std::find(lines.begin(), lines.end(), "still in");
    ASSERT_NE(in, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(in, lines.end(), "loaded"), lines.end()) << ::testing::PrintToString(lines);

    b.mark();
    b.talk("flood");
    EXPECT_THAT(b.lines(), Contains(HasSubstr("Error Running VBScript File(probe.txt:OnUserTalk) #18 ")));
    EXPECT_EQ(b.h.desktop.ended, 0);
}

// Answers far larger than any chat line: the bot takes them, cuts what it sends, and goes on.
TEST(HostileScripts, HugeAnswersAreTakenAndCut) {
    ProbeBot b(
        "function Event_ParseCommand(w) {\n"
        "  if (w == 'long') return 'x'.repeat(5000000);\n"
        "  if (w == 'many') { var l = []; for (var i = 0; i < 200000; i++) l.push('y'); return l; }\n"
        "}\n"
        "function Event_Usertalk(n, f, t) { if (t == 'say') AddQ('z'.repeat(5000000)); }\n");
    b.h.bnet.clearSent();
    b.talk("!long");
    b.talk("!many");
    b.talk("say");
    for (int i = 0; i < 20; ++i) b.h.clock.advance(1000);
    const std::vector<std::string> said = b.said();
    ASSERT_FALSE(said.empty()) << ::testing::PrintToString(b.h.view.texts());
    for (const std::string& s : said) EXPECT_LE(s.size(), 250u);
    EXPECT_EQ(b.h.desktop.ended, 0);
}

// Text a user typed, echoed by a script with AddQ, never reaches the server as a command of its own.
TEST(HostileScripts, EchoedTextCannotSmuggleACommand) {
    ProbeBot b("function Event_Usertalk(n, f, t) { AddQ('You said: ' + t); }\n");
    b.h.bnet.clearSent();
    b.talk("hi\r\n/ban owner\n/quit");
    for (int i = 0; i < 20; ++i) b.h.clock.advance(1000);
    const std::vector<std::string> said = b.said();
    ASSERT_FALSE(said.empty());
    for (const std::string& s : said) EXPECT_NE(s.front(), '/') << s;
    EXPECT_EQ(b.h.desktop.ended, 0);
}

}  // namespace
}  // namespace quarvel::test
