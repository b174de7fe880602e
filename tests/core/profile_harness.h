// The profile rules on fakes: a console harness with settings.ini, a BotConfig and Profiles.
#pragma once

#include "console_harness.h"
#include "core/ini_file.h"
#include "core/profiles.h"
#include "core/settings.h"

namespace quarvel::test {

struct ProfileHarness : ConsoleHarness {
    IniFiles ini{folder};
    Settings settingsFile{settings, folder, ini, console, desktop};
    BotConfig config;
    Profiles profiles{config, settings, folder, ini, console, settingsFile};

    std::vector<Line> shown() { return view.linesWithoutStamps(); }
    void clearView() { view.lines.clear(); }
};

}  // namespace quarvel::test
