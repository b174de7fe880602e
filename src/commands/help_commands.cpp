/*
 * Attaches the commands command, whose answer is the help text, one result line per entry.
 */
#include "commands/help_commands.h"

#include "commands/command_texts.h"

namespace quarvel {

void registerHelpCommands(CommandRegistry& registry) {
    registry.attach("commands", [](CommandCall&) { return CommandResult::fromLines(CommandHelpText()); });
}

}  // namespace quarvel
