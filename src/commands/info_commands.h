// The information commands: who a user is, when he was last seen, the users and ranks, where the bot is,
// its uptime and version, the time, the last whisperer and the pings of the channel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bnet/connection_facts.h"
#include "channel/channel_list.h"
#include "channel/channel_state.h"
#include "channel/line_queue.h"
#include "commands/command_registry.h"
#include "core/bot_config.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/ports/clock.h"
#include "users/last_seen.h"
#include "users/ranks.h"
#include "users/user_database.h"

namespace quarvel {

struct InfoCommandDeps {
    const ChatState& chat;        // BotName, CurrentChannel
    const BotConfig& config;      // the server
    const BotSettings& settings;  // RanksFile
    const Clock& clock;
    const ConnectionFacts& connection;  // ConnectStartTick
    const ChannelState& channel;        // LastWhisperer
    const ChannelList& roster;          // the pings
    const UserDatabase& users;
    Ranks& ranks;
    const LastSeenList& lastSeen;
    LineQueue& queue;         // "/whoami" and "/whois" asked by the bot itself
    std::string versionText;  // "v1.9.0"
};

void registerInfoCommands(CommandRegistry& registry, const InfoCommandDeps& deps);

// "d days, h hours, m minutes, s" for a count of whole seconds.
[[nodiscard]] std::string uptimeParts(uint64_t seconds);
// The uptime answer from the milliseconds of the connection and of the system.
[[nodiscard]] std::string uptimeText(uint32_t connectionMs, uint64_t systemMs);

}  // namespace quarvel
