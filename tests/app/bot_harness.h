// A whole Bot on fakes in a temporary folder, with the virtual clock at 2026-12-11 14:03:22.045.
#pragma once

#include <sstream>

#include "../channel/roster_harness.h"
#include "app/bot.h"
#include "fakes/console_recorder.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_host_lookup.h"
#include "fakes/fake_transport.h"
#include "fakes/no_script_engine.h"
#include "fakes/temp_folder.h"
#include "fakes/virtual_clock.h"

namespace quarvel::test {

struct BotHarness {
    TempFolder dir;
    VirtualClock clock;
    ConsoleRecorder view;
    FakeDesktop desktop;
    FakeHttp http;
    FakeTransport bnet;
    FakeTransport bnls;
    FakeHostLookup hostLookup;
    NoScriptEngine noScripts;
    ScriptEngine& scripts;
    RecordingSink roster;
    std::ostringstream errors;
    Bot bot;

    // `extra`: modules the test adds after the bot's own; `commands`: handlers it attaches to the bot's
    // command registry; `engine`: the script engine, none by default; `media`: the media player, none by
    // default; `faults`: what a failing module does.
    explicit BotHarness(std::vector<Module*> extra = {}, std::function<void(CommandRegistry&)> commands = {},
                        ScriptEngine* engine = nullptr, MediaPlayer* media = nullptr,
                        ModuleFaults faults = kDefaultModuleFaults)
        : scripts(engine ? *engine : noScripts),
          bot(BotPorts{clock, clock, view, desktop, http, bnet, bnls, hostLookup, roster, errors, scripts},
              dir.path(),
              BotOptions{.extraModules = std::move(extra),
                         .registerCommands = std::move(commands),
                         .mediaPlayer = media,
                         .moduleFaults = faults}) {}

    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
    // The chat lines sent (packet 0x0E), without their frame.
    std::vector<std::string> chatLines() const {
        std::vector<std::string> lines;
        for (const std::string& s : bnet.sent())
            if (s.size() > 5 && static_cast<uint8_t>(s[1]) == 0x0E)
                lines.push_back(s.substr(4, s.size() - 5));
        return lines;
    }
    std::string log() const { return dir.read("logs/12-11-26.log").value_or(""); }
};

}  // namespace quarvel::test
