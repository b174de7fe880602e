// The clan commands: the clan channel's privacy, rank changes, removal, invitations, clan creation, the
// invitation answer and the member information.
#pragma once

#include <string>
#include <string_view>

#include "channel/line_queue.h"
#include "clan/clan_list.h"
#include "clan/clan_module.h"
#include "commands/command_registry.h"
#include "users/user_access.h"

namespace quarvel {

struct ClanCommandDeps {
    ClanModule& clan;  // the clan object, while there is one, and the clan list
    const UserAccess& users;
    QueueControl& queue;  // "/clan" lines and the invitation's send credit
};

void registerClanCommands(CommandRegistry& registry, const ClanCommandDeps& deps);

// The clan list's tool tips of the members whose names fit `pattern` (without regard to case), one a
// line; or `pattern` + " was not found in the clan list.".
[[nodiscard]] std::vector<std::string> clanInfo(const ClanListModel& list, std::string_view pattern);

}  // namespace quarvel
