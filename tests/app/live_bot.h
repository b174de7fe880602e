// A whole bot on the real Qt sockets and timers, its console recorded, in a fresh folder: the end-to-end
// tests drive it against the loopback fake servers.
#pragma once

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "../channel/roster_harness.h"
#include "app/bot.h"
#include "app/qt_clock.h"
#include "app/qt_host_lookup.h"
#include "app/qt_timers.h"
#include "app/qt_transport.h"
#include "fakes/console_recorder.h"
#include "fakes/fake_desktop.h"
#include "fakes/no_script_engine.h"
#include "fakes/temp_folder.h"

namespace quarvel::test {

// A bot on the real Qt sockets and timers, its console recorded, in a fresh folder.
struct LiveBot {
    TempFolder dir;
    QtClock clock;
    QtTimers timers;
    ConsoleRecorder view;
    FakeDesktop desktop;
    FakeHttp http;
    QtTransport bnet;
    QtTransport bnls;
    QtHostLookup hostLookup;
    NoScriptEngine scripts;
    RecordingSink roster;
    std::unique_ptr<Bot> bot;

    void start(const std::string& settings, const std::string& profile, BotOptions options = {}) {
        dir.write("settings.ini",
                  "[Options]\r\nGetNews=False\r\nStartStatus=1\r\nProfile=Test.ini\r\n" + settings);
        dir.write("profiles/Test.ini", "[Config]\r\nserver=127.0.0.1\r\nhome=Quarvel Test\r\n" + profile);
        bot = std::make_unique<Bot>(
            BotPorts{clock, timers, view, desktop, http, bnet, bnls, hostLookup, roster, std::cerr, scripts},
            dir.path(), std::move(options));
        bot->Load();
    }
    bool hasLine(const std::string& text) const {
        const auto t = view.texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    std::string console() const {
        std::string all;
        for (const auto& t : view.texts()) all += t + "\n";
        return all;
    }
};

}  // namespace quarvel::test
