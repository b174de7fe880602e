// The scripting commands: vbscript (switch scripting, reloading when it is on afterwards) and
// reloadscript.
#pragma once

#include "commands/command_registry.h"
#include "scripting/scripts_module.h"

namespace quarvel {

void registerScriptCommands(CommandRegistry& registry, ScriptsModule& scripts, BotSettings& settings);

}  // namespace quarvel
