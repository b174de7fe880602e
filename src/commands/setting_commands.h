// The settings commands: response and command modes, whisper forwarding, the clan switches, scripting,
// load mode, and the greet and idle messages.
#pragma once

#include "channel/greeter.h"
#include "channel/load_mode.h"
#include "commands/command_registry.h"
#include "core/bot_settings.h"
#include "core/settings.h"

namespace quarvel {

struct SettingCommandDeps {
    BotSettings& settings;
    Settings& settingsFile;  // the keys written at once
    LoadModeSwitch& loadMode;
    Greeter& greeter;  // stores and writes the greet and idle messages
};

void registerSettingCommands(CommandRegistry& registry, const SettingCommandDeps& deps);

}  // namespace quarvel
