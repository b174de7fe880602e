// The protection and settings commands behind the real parser: the screening harness's flood guard,
// password guard and roster, the real settings file and greeter in a temporary folder, a recording queue
// and checks, and users "u" (the test's speaker) and "owner" (100).
#pragma once

#include <string>
#include <vector>

#include "../moderation/screen_harness.h"
#include "commands/command_dispatch.h"
#include "commands/protection_commands.h"
#include "commands/setting_commands.h"
#include "core/ini_file.h"
#include "core/settings.h"

namespace quarvel::test {

struct ProtectionHarness : ScreenHarness {
    IniFiles ini{folder};
    Settings settingsFile{settings, folder, ini, console, desktop};
    ChannelState channel;
    NoRanksYet ranks;
    Greeter greeter{settings, settingsFile, chat, channel, clock, queue, ranks, "v1.9.0"};
    RecordingChecks checks;
    NoScriptCommandsYet scripts;
    CommandRegistry registry{settings};
    CommandDispatch parser{{settings, config, chat, users, console, queue, scripts, registry}};
    int linesDropped = 0;

    explicit ProtectionHarness(int speakerAccess = 100) {
        users.access = {{"u", speakerAccess}, {"owner", 100}};
        registerProtectionCommands(registry, {settings, settingsFile, chat, flood, password, roster, checks,
                                              loadMode, [this] { ++linesDropped; }});
        registerSettingCommands(registry, {settings, settingsFile, loadMode, greeter});
    }

    // What "u" says in the channel, and the lines the parser and the handler queued for it.
    std::vector<Queued> say(const std::string& text) {
        queue.lines.clear();
        parser.ParseCommand(text, "u", false);
        return queue.lines;
    }
    // The single answer line, or "" when nothing (or more than one line) was queued.
    std::string answer(const std::string& text) {
        const auto lines = say(text);
        return lines.size() == 1 ? lines.front().text : std::string();
    }
    void typeAtConsole(const std::string& text) { parser.ParseCommand(text, "", true); }
    void present(const std::string& name, uint32_t flags = 0) {
        roster.add(name, 20, "", "RATS", flags, "Starcraft");
    }
    // The key as settings.ini holds it, "" when it was never written.
    std::string key(std::string_view section, std::string_view name) const {
        return ini.ReadIniValue(section, name, "settings.ini");
    }
};

}  // namespace quarvel::test
