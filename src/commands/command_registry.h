// The command registry: the rows of the command table with the handlers the family files attach to them.
// Each family file has one registration function, e.g.
//     void registerModerationCommands(CommandRegistry& registry, const ModerationCommandDeps& deps);
// which attaches its handlers by command name: registry.attach("ban", [&](CommandCall& call) {...}).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/command_table.h"
#include "core/bot_settings.h"
#include "core/stored_text.h"

namespace quarvel {

// A handler's answer, as the lines the handler built: no lines when it did not take the command (the next
// family is asked), a single blank line when it took it and says nothing. A line never holds a line break:
// a CR or LF inside the text given for a line, which can only have come with someone's words, becomes a
// blank, so stored words never make a line of their own.
class CommandResult {
  public:
    CommandResult() = default;
    // One line; an empty text is an answer not taken.
    CommandResult(std::string line) {  // NOLINT(google-explicit-constructor): handlers return texts
        if (!line.empty()) addLine(std::move(line));
    }
    CommandResult(const char* line)
        : CommandResult(std::string(line)) {}  // NOLINT(google-explicit-constructor)
    CommandResult(std::string_view line) : CommandResult(std::string(line)) {}  // NOLINT

    // The lines a handler built, each one line as above.
    static CommandResult fromLines(std::vector<std::string> lines);
    // A text whose CR LF pairs are its writer's own line ends (a script's answer, a stored list's text): one
    // line for each.
    static CommandResult fromLineEnds(std::string_view text);

    void addLine(std::string line) { lines_.push_back(asOneLine(std::move(line))); }
    [[nodiscard]] bool empty() const { return lines_.empty(); }
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    // The lines joined by CR LF, as the console shows them in one entry.
    [[nodiscard]] std::string text() const;

    friend bool operator==(const CommandResult& a, const CommandResult& b) { return a.lines_ == b.lines_; }
    // Compared with a text, the lines joined by CR LF are compared.
    friend bool operator==(const CommandResult& a, std::string_view text) { return a.text() == text; }
    friend bool operator==(const CommandResult& a, const char* text) { return a.text() == text; }
    friend bool operator==(const CommandResult& a, const std::string& text) { return a.text() == text; }

  private:
    std::vector<std::string> lines_;
};
inline const CommandResult kNotTaken;
inline const CommandResult kSilent = " ";

// One command as the handler receives it.
struct CommandCall {
    std::string word;                // lower case
    std::string args;                // the argument text, outer blanks trimmed, inner blanks as typed
    std::vector<std::string> words;  // the argument text split at single blanks; empty without arguments
    std::string speaker;             // the bot's own name for the console
    int access = 0;                  // 1000 from the console
    bool fromConsole = false;
    bool consoleEcho = false;   // typed as "//": the answer goes to Battle.net
    bool speakerIsBot = false;  // the console, or a script speaking with the bot's own name
    // Set by a handler whose answer must go back by whisper whatever WhisperCmds says.
    bool forceWhisper = false;

    // The n-th word of the argument text counting from 0, or "" past the end.
    [[nodiscard]] std::string_view wordAt(size_t n) const {
        return n < words.size() ? std::string_view(words[n]) : std::string_view();
    }
};

using CommandHandler = std::function<CommandResult(CommandCall&)>;

class CommandRegistry {
  public:
    // The settings are read at every command, so a changed AccessCommandLevel counts at once.
    explicit CommandRegistry(const BotSettings& settings);

    // Attaches the handler of the command whose name (first word of its row) is `name`. An unknown name or
    // a second handler for the same command is a programming error and throws std::logic_error, so a
    // misspelt registration fails at start-up instead of leaving a command silently unknown.
    void attach(std::string_view name, CommandHandler handler);

    // The first row of `family` holding `word`, or nullptr.
    [[nodiscard]] const CommandRow* find(Family family, std::string_view word) const;
    [[nodiscard]] bool hasHandler(const CommandRow& row) const;
    // Whether the command's access row lets this call through.
    [[nodiscard]] bool allows(const CommandRow& row, const CommandCall& call) const;
    // The family's answer: its row's handler when the word has a row, the row a handler and the access
    // suffices; otherwise not taken.
    [[nodiscard]] CommandResult offer(Family family, CommandCall& call) const;

  private:
    [[nodiscard]] size_t indexOf(const CommandRow& row) const;

    const BotSettings& settings_;
    std::vector<CommandHandler> handlers_;               // by row index
    std::unordered_map<std::string, size_t> byWord_[4];  // per family: word -> first row holding it
};

}  // namespace quarvel
