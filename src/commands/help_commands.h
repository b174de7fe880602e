// The help answer of the commands command.
#pragma once

#include "commands/command_registry.h"

namespace quarvel {

void registerHelpCommands(CommandRegistry& registry);

}  // namespace quarvel
