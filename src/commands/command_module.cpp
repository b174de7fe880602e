/*
 * Builds the registry before the parser that holds a reference to it, then attaches the help
 * command.
 */
#include "commands/command_module.h"

#include "commands/help_commands.h"

namespace quarvel {

CommandModule::CommandModule(const Deps& d)
    : registry_(d.settings),
      dispatch_({d.settings, d.config, d.chat, d.users, d.console, d.queue, d.scripts, registry_}) {
    registerHelpCommands(registry_);
}

}  // namespace quarvel
