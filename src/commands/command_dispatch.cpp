#include "commands/command_dispatch.h"

#include <exception>
#include <optional>
#include <vector>

#include "commands/command_texts.h"
#include "core/colors.h"
#include "core/secrets.h"
#include "core/stored_text.h"
#include "core/text.h"

namespace quarvel {
namespace {

constexpr int kConsoleAccess = 1000;
constexpr int kOpenGatesAccess = 200;  // the console and the bot's own name pass the command-mode gates

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::vector<std::string> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    for (;;) {
        const size_t at = text.find(separator);
        pieces.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + separator.size());
    }
}

// A handler that fails half-way has still taken the command; nothing is said for it.
template <typename Ask>
CommandResult guarded(Ask ask) {
    try {
        return ask();
    } catch (const std::exception&) {
        return kSilent;
    }
}

}  // namespace

void CommandDispatch::ParseCommand(const std::string& textIn, const std::string& speakerIn,
                                   bool fromConsole) {
    // The console is never a guest, even before the bot knows its own name.
    if (!fromConsole && d_.settings.IgnoreGuests && d_.users.GetAccess(speakerIn) == 0) return;
    const std::string& speaker = fromConsole ? d_.chat.BotName : speakerIn;
    const int access = fromConsole ? kConsoleAccess : d_.users.GetAccess(speaker);
    // A trigger of any other length leaves only the "/" commands working.
    const std::string& trigger = d_.config.trigger;
    const bool hasTrigger = trigger.size() == 1;

    std::string text = textIn;
    const std::string lower = toLower(text);
    std::optional<CommandResult> fixedAnswer;
    if ((lower == "?trigger" || lower == "/trigger") && hasTrigger && access >= 20) {
        fixedAnswer = "The bot's current trigger is: \"" + trigger + "\" (ALT+" + triggerCode(trigger) + ")";
    } else if (lower == "?ver") {
        text = "/ver";
    } else if (lower == "!clearmsgs") {
        text = "/clearmsgs";
    } else if (lower == "!clear") {
        text = "/clear";
    } else if (lower == "!inbox") {
        text = "/inbox";
    } else {
        if (hasTrigger && !d_.chat.BotName.empty()) {
            const std::string addressed = toLower(trigger) + toLower(d_.chat.BotName);
            if (lower.starts_with(addressed)) {
                const size_t at = text.find_first_not_of(' ', addressed.size());
                text = trigger + (at == std::string::npos ? std::string() : text.substr(at));
            }
        }
        if (text.empty() || (text[0] != '/' && !(hasTrigger && text[0] == trigger[0]))) return;
    }

    if (hasTrigger && text.find("; " + trigger) != std::string::npos)
        return runChain(std::string_view(text).substr(1), "; " + trigger, trigger, speaker, fromConsole);
    if (text.find("; /") != std::string::npos)
        return runChain(std::string_view(text).substr(1), "; /", "/", speaker, fromConsole);

    CommandCall call;
    if (text.starts_with("//")) {
        call.consoleEcho = true;
        text.erase(0, 1);
    }
    const std::string rest = text.substr(1);
    const size_t blank = rest.find(' ');
    call.word = toLower(std::string_view(rest).substr(0, blank));
    if (blank != std::string::npos) call.args = trimBlanks(std::string_view(rest).substr(blank + 1));
    if (!call.args.empty()) call.words = splitAt(call.args, " ");
    call.speaker = speaker;
    call.access = access;
    call.fromConsole = fromConsole;
    call.speakerIsBot = fromConsole || (!d_.chat.BotName.empty() && equalsNoCase(speaker, d_.chat.BotName));

    const CommandResult answer = fixedAnswer ? *fixedAnswer : askFamilies(call);
    if (answer == kSilent) return;
    if (!answer.empty()) return routeAnswer(answer, call);
    // Commands the bot does not handle go to the server as typed, e.g. "/who Op Bots" from the console;
    // never a password or key, which would leave the bot in the clear.
    if (fromConsole && !rest.empty() && !secretCommand(call.word)) d_.queue.QueueLine("/" + rest, 1);
}

void CommandDispatch::runChain(std::string_view rest, std::string_view separator, std::string_view lead,
                               const std::string& speaker, bool fromConsole) {
    for (const std::string& piece : splitAt(rest, separator))
        ParseCommand(std::string(lead) + piece, speaker, fromConsole);
}

CommandResult CommandDispatch::askFamilies(CommandCall& call) {
    const CommandRegistry& r = d_.registry;
    CommandResult answer = guarded([&] { return r.offer(Family::Moderation, call); });
    if (answer.empty()) answer = guarded([&] { return d_.scripts.commandEvent(call); });
    if (answer.empty()) answer = guarded([&] { return r.offer(Family::General, call); });
    const int mode = d_.settings.CommandMode;
    const bool opensAll = call.access >= kOpenGatesAccess;
    if (answer.empty() && (mode >= 1 || opensAll))
        answer = guarded([&] { return r.offer(Family::Extras, call); });
    // Only Full opens the chat and media commands; another stored number (opsmode 7) is not Full.
    if (answer.empty() && (mode == 2 || opensAll))
        answer = guarded([&] { return r.offer(Family::ChatMedia, call); });
    return answer;
}

void CommandDispatch::routeAnswer(const CommandResult& answer, const CommandCall& call) {
    std::vector<std::string> lines = answer.lines();
    // An answer line to a chat user starts with somebody's words (a name or rank stored earlier, the
    // speaker's own text, a script's answer built from them).
    if (!call.fromConsole)
        for (std::string& line : lines) line = withoutLeadingSlash(std::move(line));
    const bool toConsole = call.fromConsole && !call.consoleEcho;
    // A forced whisper (a password, mail) stays private even when a user asks for the echo. The console's
    // echoed answers are never whispered: one that begins with "/" goes out as a command.
    const bool whisper =
        (d_.settings.WhisperCmds && !call.consoleEcho) || (call.forceWhisper && !call.fromConsole);
    const std::string prefix = whisper ? "/w " + call.speaker + " " : std::string();
    for (const std::string& line : lines) {
        if (trimBlanks(line).empty()) continue;
        if (toConsole)
            d_.console.AddChat(line, colors::LightGreen);
        else
            d_.queue.QueueLine(prefix + line, 1);
    }
}

std::string CommandDispatch::maskOwnLine(std::string_view text) const {
    return maskSecrets(hideSecrets(text, d_.settings, d_.config));
}

std::string CommandDispatch::maskSecrets(std::string_view text) const {
    std::string shown;
    for (;;) {
        const size_t end = text.find("; ");
        shown += maskCommand(text.substr(0, end));
        if (end == std::string_view::npos) return shown;
        shown += "; ";
        text.remove_prefix(end + 2);
    }
}

std::string CommandDispatch::maskCommand(std::string_view command) const {
    // "/word", "//word", trigger + "word" and trigger + bot name + " word".
    const std::string& trigger = d_.config.trigger;
    size_t at = 0;
    if (command.starts_with("//"))
        at = 2;
    else if (command.starts_with('/') || (trigger.size() == 1 && command.starts_with(trigger[0])))
        at = 1;
    else
        return std::string(command);
    const std::string name = toLower(d_.chat.BotName);
    // The parser takes the bot's name with or without a blank after it.
    if (!name.empty() && toLower(command.substr(at)).starts_with(name))
        at = command.find_first_not_of(' ', at + name.size());
    const size_t blank = command.find(' ', at);
    if (at == std::string_view::npos || blank == std::string_view::npos ||
        !secretCommand(toLower(command.substr(at, blank - at))))
        return std::string(command);
    return std::string(command.substr(0, blank)) + " ********";
}

bool CommandDispatch::secretCommand(std::string_view word) const {
    for (Family f : {Family::Moderation, Family::General, Family::Extras, Family::ChatMedia}) {
        const CommandRow* row = d_.registry.find(f, word);
        if (row && row->secretArgument) return true;
    }
    return false;
}

}  // namespace quarvel
