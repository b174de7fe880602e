// A console on fakes: virtual clock at 14:03:22.045, recorder as the chat view, logs in a temp folder.
#pragma once

#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/colors.h"
#include "core/console.h"
#include "core/log_files.h"
#include "fakes/console_recorder.h"
#include "fakes/fake_desktop.h"
#include "fakes/temp_folder.h"
#include "fakes/virtual_clock.h"

namespace quarvel::test {

struct ConsoleHarness {
    TempFolder dir;
    VirtualClock clock;
    ConsoleRecorder view;
    FakeDesktop desktop;
    BotSettings settings;
    BotFolder folder{dir.path()};
    LogFiles logs{folder, clock, settings};
    Console console{clock, view, logs, settings};

    // Today's log as written, or "" when there is none.
    std::string log() const { return dir.read("logs/12-11-26.log").value_or(""); }
};

}  // namespace quarvel::test
