// The scripts' command event: the second family the parser asks, between moderation and general.
#pragma once

#include "commands/command_registry.h"

namespace quarvel {

class ScriptCommands {
  public:
    virtual ~ScriptCommands() = default;
    // Every loaded script's command event with word, argument text, speaker, access and fromConsole; the
    // joined answer follows the handlers' rules (empty: not taken). Scripts never force a whisper.
    [[nodiscard]] virtual CommandResult commandEvent(const CommandCall& call) = 0;
};

// Until the script host exists no script takes a command.
class NoScriptCommandsYet final : public ScriptCommands {
  public:
    [[nodiscard]] CommandResult commandEvent(const CommandCall&) override { return kNotTaken; }
};

}  // namespace quarvel
