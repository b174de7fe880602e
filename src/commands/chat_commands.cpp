#include "commands/chat_commands.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "commands/moderation_commands.h"
#include "core/text.h"

namespace quarvel {
namespace {

using Deps = ChatCommandDeps;

constexpr int16_t kTalkPriority = 1;
constexpr int kNamedSpeakerBelow = 80;  // below this the bot says whose words it repeats
constexpr int kServerCommandsFrom = 100;

// The server's commands that act on a user, with the check the bot's own command of the same act makes.
struct ServerAct {
    std::string_view word;
    std::optional<ModerationAct> act;  // none: the bot's command of this act refuses no one of this access
};
constexpr auto kServerActs = std::to_array<ServerAct>({
    {"/ban", ModerationAct::Ban},
    {"/kick", ModerationAct::Kick},
    {"/squelch", ModerationAct::Squelch},
    {"/ignore", ModerationAct::Squelch},
    // Designating hands the channel over when the bot leaves: not to anyone the speaker may not ban.
    {"/designate", ModerationAct::Ban},
    // The open server family's operator commands: taking a user's operator status acts on him, giving it
    // hands him the channel as designating does.
    {"/deop", ModerationAct::Ban},
    {"/op", ModerationAct::Ban},
    {"/tmpop", ModerationAct::Ban},
    {"/unsquelch", std::nullopt},
    {"/unignore", std::nullopt},
    {"/unban", std::nullopt},
    {"/clan", std::nullopt},
    {"/c", std::nullopt},
});

// Server commands that change the bot's own account or end its clan: the bot's own commands leave these
// to the console (its account password would let the speaker log on as the bot; a disbanded clan cannot
// come back).
constexpr std::string_view kConsoleOnly = "That command is for the bot's console only.";
bool consoleOnly(std::string_view word, std::string_view after) {
    if (word == "/chpass" || word == "/email") return true;
    if (word != "/clan" && word != "/c") return false;
    const std::string what = toLower(moderation_args::serverWord(after));
    return what == "disband" || what == "dis";
}

// The refusal for a line said with the server's command in it, as the bot's own command would refuse it.
std::optional<std::string_view> serverCommandRefusal(const Deps& d, const CommandCall& call,
                                                     std::string_view text) {
    const std::string_view first = moderation_args::serverWord(text);
    if (first.empty()) return std::nullopt;
    const std::string word = toLower(first);
    const std::string_view after =
        text.substr(static_cast<size_t>(first.data() - text.data()) + first.size());
    if (consoleOnly(word, after) && !call.speakerIsBot) return kConsoleOnly;
    for (const ServerAct& s : kServerActs) {
        if (word != s.word || !s.act) continue;
        const std::string_view target = moderation_args::serverWord(after);
        if (target.empty()) return std::nullopt;  // the server answers with its own usage line
        return moderationRefusal(d.users, call, *s.act, target);
    }
    return std::nullopt;
}

CommandResult say(const Deps& d, CommandCall& call) {
    if (call.args.empty()) return kNotTaken;
    std::string text = call.args;
    if (call.access < kNamedSpeakerBelow) {
        text = call.speaker + " says: " + text;
    } else if (call.access >= kServerCommandsFrom) {
        if (auto refusal = serverCommandRefusal(d, call, text)) return *refusal;
    } else {
        // Plain talk: no slash at its start, nor one behind white space there.
        text.erase(0, text.find_first_not_of(std::string(moderation_args::kServerWhiteSpace) + "/"));
        if (text.empty()) return kSilent;
    }
    d.queue.QueueLine(text, kTalkPriority);
    return kSilent;
}

// kill and loud: one emote for the name given, or one for each user in the channel a pattern matches.
CommandResult emote(const Deps& d, const CommandCall& call, std::string_view before, std::string_view after) {
    if (call.args.empty()) return kNotTaken;
    const std::string_view first = call.wordAt(0);
    if (first.find('*') == std::string_view::npos) {
        d.queue.QueueLine(std::string(before) + call.args + std::string(after), kTalkPriority);
        return kSilent;
    }
    for (const std::string& name : d.roster.WildCardChannel(first, true))
        d.queue.QueueLine(std::string(before) + name + std::string(after), kTalkPriority);
    return kSilent;
}

}  // namespace

void registerChatCommands(CommandRegistry& registry, const ChatCommandDeps& deps) {
    registry.attach("say", [deps](CommandCall& call) { return say(deps, call); });
    registry.attach("kill",
                    [deps](CommandCall& call) { return emote(deps, call, "/me blasts ", "'s head off."); });
    registry.attach("loud", [deps](CommandCall& call) {
        return emote(deps, call, "/me thinks ", " should learn that shouting is not a conversation.");
    });
}

}  // namespace quarvel
