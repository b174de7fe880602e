// A whole bot on fakes with the real script engine: script files in a temporary bot folder, scripting on,
// a StarCraft profile whose trigger is "!", the virtual clock driving the timers. Built with
// QUARVEL_SCRIPT_HOST (the script-host program), the engine runs in a script-host process.
#pragma once

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../app/bot_harness.h"
#include "../bnet/connection_harness.h"
#include "scripting/qjs_script_engine.h"
#ifdef QUARVEL_SCRIPT_HOST
#include "scripting/process_script_engine.h"
#endif

namespace quarvel::test {

// The engine lives on a Qt thread of its own making; one application object for the whole program.
inline void ensureQtApplication() {
    static int argc = 1;
    static char name[] = "scripting_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Script files by name.
using Files = std::map<std::string, std::string>;

// More lines for settings.ini's [Options].
struct Options {
    std::string lines;
};

struct ScriptBot {
    // A runaway script is stopped after this long; the tests need no three seconds.
    static constexpr std::chrono::milliseconds kTimeLimit{300};

#ifdef QUARVEL_SCRIPT_HOST
    ProcessScriptEngine engine;
#else
    QjsScriptEngine engine;
#endif
    BotHarness h{{}, {}, &engine};

    // `timeLimit`: the engine's run-time limit, for tests that need the real one.
    explicit ScriptBot(const std::map<std::string, std::string>& scripts, const Options& extra = {},
                       std::chrono::milliseconds timeLimit = kTimeLimit)
#ifdef QUARVEL_SCRIPT_HOST
        : engine{(ensureQtApplication(), QUARVEL_SCRIPT_HOST), timeLimit}
#else
        : engine{(ensureQtApplication(), timeLimit)}
#endif
    {
        const std::string& options = extra.lines;
        const std::string scripting =
            options.find("VBScripting=") == std::string::npos ? "VBScripting=True\r\n" : "";
        h.dir.write("settings.ini", "[Options]\r\nProfile=Main.ini\r\nStartStatus=1\r\nGetNews=False\r\n" +
                                        scripting + options);
        h.dir.write("profiles/Main.ini",
                    "[Config]\r\nusername=QuarvelBot\r\npassword=secret\r\ncdkey=1234567890123\r\n"
                    "product=RATS\r\nserver=10.0.0.1\r\nusebnls=False\r\ntrigger=!\r\n");
        writeStarcraftFiles(h.dir);
        for (const auto& [name, code] : scripts) h.dir.write("scripts/" + name, code);
        h.bot.Load();
    }

    // Logged on as QuarvelBot and in the channel "Op QuarvelBot".
    void enterChat() {
        h.bot.mnuConnect();
        h.bnet.injectConnected();
        h.bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("RATS") + nt("QuarvelBot")));
        event(7, 0, 0, "", "Op QuarvelBot");
    }
    void event(uint32_t id, uint32_t flags, uint32_t ping, const std::string& name, const std::string& text) {
        h.bnet.injectData(
            bncs(0x0F, dword(id) + dword(flags) + dword(ping) + std::string(12, '\0') + nt(name) + nt(text)));
    }
    // Console lines from now on.
    void mark() { from_ = h.view.texts().size(); }
    std::vector<std::string> lines() const {
        const std::vector<std::string> all = h.view.texts();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from_, all.size())), all.end()};
    }
    std::vector<Line> coloured() const {
        const std::vector<Line> all = h.view.linesWithoutStamps();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from_, all.size())), all.end()};
    }
    // Chat lines sent to the server (packet 0x0E), in order.
    std::vector<std::string> said() const {
        std::vector<std::string> out;
        for (const std::string& p : h.bnet.sent())
            if (p.size() > 5 && static_cast<uint8_t>(p[1]) == 0x0E) out.push_back(p.substr(4, p.size() - 5));
        return out;
    }

  private:
    size_t from_ = 0;
};

// A bot whose only script is `code`, in the channel, with Bob (access 20) there.
struct ProbeBot : ScriptBot {
    explicit ProbeBot(const std::string& code, std::chrono::milliseconds timeLimit = kTimeLimit)
        : ScriptBot(Files{{"probe.txt", code}}, {}, timeLimit) {
        h.dir.write("users.txt", "\"bob\",20,\"\",\"\"\r\n");
        h.bot.mnuReloadUsers();
        enterChat();
        event(1, 0, 47, "Bob", "RATS 0 0 0 0 0 0 0 0 RATS");
        h.clock.advance(5000);
    }
    void talk(const std::string& text) {
        h.clock.advance(5000);
        event(5, 0, 47, "Bob", text);
    }
    // Bob's command is answered in chat; the real time from its arrival to its answer.
    std::chrono::milliseconds commandAnswered() {
        h.clock.advance(5000);
        h.bnet.clearSent();
        const auto start = std::chrono::steady_clock::now();
        event(5, 0, 47, "Bob", "!ver");
        for (int i = 0; i < 50 && said().empty(); ++i) h.clock.advance(100);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(said().empty()) << "the command was not answered";
        return std::chrono::duration_cast<std::chrono::milliseconds>(took);
    }
    // The exit save, as SIGTERM brings it about: the users file is written again.
    void expectExitSave() {
        ASSERT_TRUE(std::filesystem::remove(h.dir.path() / "users.txt"));
        h.bot.windowClosed();
        EXPECT_EQ(h.desktop.ended, 1);
        EXPECT_THAT(h.dir.read("users.txt").value_or(""), ::testing::HasSubstr("bob"));
    }
};

}  // namespace quarvel::test
