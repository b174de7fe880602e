// The chat commands: say, which makes the bot speak for a user, and the two joke emotes kill and loud.
#pragma once

#include "channel/channel_list.h"
#include "channel/line_queue.h"
#include "commands/command_registry.h"
#include "users/user_access.h"

namespace quarvel {

struct ChatCommandDeps {
    const UserAccess& users;  // say holds server commands to the moderation commands' checks
    LineQueue& queue;
    const ChannelList& roster;  // the names a pattern of kill or loud matches
};

void registerChatCommands(CommandRegistry& registry, const ChatCommandDeps& deps);

}  // namespace quarvel
