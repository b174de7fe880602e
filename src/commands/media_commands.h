// The media commands: remote control of the media player on the bot's desktop, the current song, and
// starting the player.
#pragma once

#include "commands/command_registry.h"
#include "core/bot_settings.h"
#include "extras/media/winamp.h"

namespace quarvel {

struct MediaCommandDeps {
    Winamp& player;
    const BotSettings& settings;  // WinampPath
};

void registerMediaCommands(CommandRegistry& registry, const MediaCommandDeps& deps);

}  // namespace quarvel
