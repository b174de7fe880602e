// ParseCommand: recognises the command forms, splits chains, works out the speaker's access, offers the
// command to the families in order and routes the answer (whisper, channel or console) in one place.
#pragma once

#include <string>

#include "channel/line_queue.h"
#include "commands/command_registry.h"
#include "commands/script_commands.h"
#include "core/bot_config.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "users/user_access.h"

namespace quarvel {

class CommandDispatch {
  public:
    struct Deps {
        const BotSettings& settings;  // IgnoreGuests, WhisperCmds, CommandMode: read at every command
        const BotConfig& config;      // the trigger
        const ChatState& chat;        // the bot's own name
        const UserAccess& users;
        Console& console;
        LineQueue& queue;
        ScriptCommands& scripts;
        const CommandRegistry& registry;
    };
    explicit CommandDispatch(const Deps& deps) : d_(deps) {}

    void ParseCommand(const std::string& text, const std::string& speaker, bool fromConsole);
    // Every command of the line (chains included) whose argument is a password or a key shows
    // "********" in its place.
    [[nodiscard]] std::string maskSecrets(std::string_view text) const;
    // A line the bot itself sent, as the console may show it: its secrets hidden as well.
    [[nodiscard]] std::string maskOwnLine(std::string_view text) const;

  private:
    void runChain(std::string_view rest, std::string_view separator, std::string_view lead,
                  const std::string& speaker, bool fromConsole);
    [[nodiscard]] CommandResult askFamilies(CommandCall& call);
    void routeAnswer(const CommandResult& answer, const CommandCall& call);
    [[nodiscard]] bool secretCommand(std::string_view word) const;
    [[nodiscard]] std::string maskCommand(std::string_view command) const;

    Deps d_;
};

}  // namespace quarvel
