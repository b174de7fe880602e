// The commands subsystem facing the rest of the bot: the command registry with the families attached to
// it, and the parser every possible command line reaches.
#pragma once

#include "channel/later_subsystems.h"
#include "commands/command_dispatch.h"
#include "commands/command_registry.h"
#include "core/module.h"

namespace quarvel {

class CommandModule final : public Module, public CommandParser {
  public:
    // The parser's dependencies, without the registry, which the module owns.
    struct Deps {
        const BotSettings& settings;
        const BotConfig& config;
        const ChatState& chat;
        const UserAccess& users;
        Console& console;
        LineQueue& queue;
        ScriptCommands& scripts;
    };
    explicit CommandModule(const Deps& deps);

    void ParseCommand(const std::string& text, const std::string& speaker, bool fromConsole) override {
        dispatch_.ParseCommand(text, speaker, fromConsole);
    }
    [[nodiscard]] std::string maskSecrets(const std::string& text) const override {
        return dispatch_.maskSecrets(text);
    }
    [[nodiscard]] std::string maskOwnLine(const std::string& text) const override {
        return dispatch_.maskOwnLine(text);
    }
    // For the registration functions of the command families, called while the bot is built.
    [[nodiscard]] CommandRegistry& registry() { return registry_; }

  private:
    CommandRegistry registry_;
    CommandDispatch dispatch_;
};

}  // namespace quarvel
