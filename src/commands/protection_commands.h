// The protection commands: the ban heuristics' switches, flood mode and lockdown, level screening, the
// status text and the channel password commands.
#pragma once

#include <functional>

#include "channel/channel_list.h"
#include "channel/load_mode.h"
#include "channel/roster_checks.h"
#include "commands/command_registry.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/settings.h"
#include "moderation/channel_password.h"
#include "moderation/flood_guard.h"

namespace quarvel {

struct ProtectionCommandDeps {
    BotSettings& settings;
    Settings& settingsFile;  // the switches that are written at once
    ChatState& chat;         // FloodMode
    FloodGuard& flood;       // FullLockdown, LockdownLevel
    PasswordGuard& password;
    ChannelList& roster;   // the whole-channel checks, the auth patterns
    RosterChecks& checks;  // what runBanCheck applies to everyone present
    const LoadModeSwitch& loadMode;
    // Empties the outgoing line queue, leaving the queued bans.
    std::function<void()> dropQueuedLines;
};

void registerProtectionCommands(CommandRegistry& registry, const ProtectionCommandDeps& deps);

}  // namespace quarvel
