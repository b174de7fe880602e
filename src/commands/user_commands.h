// The user commands: add, set, remove, rank and flag changes, promote and demote, with or without the rank
// system of ranks.txt.
#pragma once

#include "commands/command_registry.h"
#include "core/bot_settings.h"
#include "users/ranks.h"
#include "users/user_database.h"

namespace quarvel {

struct UserCommandDeps {
    const BotSettings& settings;  // RanksFile, read at every command
    UserDatabase& users;
    Ranks& ranks;
};

void registerUserCommands(CommandRegistry& registry, const UserCommandDeps& deps);

}  // namespace quarvel
