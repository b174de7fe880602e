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
    {"/unsquelch", std::nullopt},
    {"/unignore", std::nullopt},
    {"/unban", std::nullopt},
    {"/clan", std::nullopt},
    {"/c", std::nullopt},
});

// The refusal for a line said with the server's command in it, as the bot's own command would refuse it.
std::optional<std::string_view> serverCommandRefusal(const Deps& d, const CommandCall& call,
                                                     std::string_view text) {
    text = trim(text);
    const size_t blank = text.find_first_of(" \t");
    const std::string word = toLower(text.substr(0, blank));
    for (const ServerAct& s : kServerActs) {
        if (word != s.word || !s.act) continue;
        std::string_view target =
            blank == std::string_view::npos ? std::string_view() : trim(text.substr(blank + 1));
        target = target.substr(0, target.find_first_of(" \t"));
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
        text.erase(0, text.find_first_not_of('/'));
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
