#include "commands/user_commands.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"

namespace quarvel {
namespace {

using Deps = UserCommandDeps;

constexpr std::string_view kAccessTooHigh = "You cannot set access higher than yours";
constexpr std::string_view kUserAbove = "That user has higher access than you";
constexpr std::string_view kAccessOutOfRange = "Access must be a number from -32768 to 32767.";
constexpr int kFreeRankAccess = 80;  // from here on setrank needs no right over the user
// The command line counts six words: the command word and five more; later words are dropped.
constexpr size_t kCountedWords = 5;

// The counted words from `from` (0: the first after the command word) to the last, joined by single
// blanks.
std::string joinedWords(const CommandCall& call, size_t from) {
    std::string out;
    for (size_t i = from; i < std::min(call.words.size(), kCountedWords); ++i) {
        const std::string_view word = trim(call.words[i]);
        if (word.empty()) continue;  // two blanks in a row
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// The access word of add: 0 when it is missing or no number; nullopt when it is a number no access holds.
std::optional<int16_t> typedAccess(std::string_view word) {
    if (!leadingDecimal(word)) return 0;
    const auto n =
        leadingNumber(word, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    if (!n) return std::nullopt;
    return static_cast<int16_t>(*n);
}

CommandResult addUser(const Deps& d, CommandCall& c) {
    if (d.settings.RanksFile) return d.ranks.ApplyRank(c.args, c.speaker, c.speakerIsBot);
    const std::string user(c.wordAt(0));
    if (user.empty()) return kNotTaken;
    const std::optional<int16_t> access = typedAccess(c.wordAt(1));
    if (!access) return std::string(kAccessOutOfRange);
    const std::string rank = joinedWords(c, 2);
    if (!c.speakerIsBot) {
        if (*access >= c.access) return std::string(kAccessTooHigh);
        if (d.users.GetAccess(user) >= c.access) return std::string(kUserAbove);
    }
    if (auto refusal = UserDatabase::refuseTyped("name", user)) return *refusal;
    if (auto refusal = UserDatabase::refuseTyped("rank", rank)) return *refusal;
    d.users.SetUser(user, *access, "", rank);
    d.users.SaveUsers();
    std::string answer = "[" + user + "] added to bot with Access: " + std::to_string(*access);
    if (!rank.empty()) answer += ", and Rank: " + rank;
    return answer;
}

CommandResult removeUser(const Deps& d, CommandCall& c) {
    const std::string_view user = c.wordAt(0);
    if (user.empty()) return kNotTaken;
    if (!c.speakerIsBot && !d.users.CanModerate(c.speaker, user))
        return "That user has higher access than you or is safelisted.";
    std::string answer = d.users.RemoveUser(user);
    d.users.SaveUsers();
    return answer;
}

CommandResult setRank(const Deps& d, CommandCall& c) {
    const std::string user(c.wordAt(0));
    const std::string rank = joinedWords(c, 1);
    if (user.empty() || rank.empty()) return kNotTaken;
    // Through the rank system a rank in the table brings its own access; one not in it would bring the
    // speaker's, which the rank system refuses.
    if (d.settings.RanksFile)
        return d.ranks.ApplyRank(user + " " + std::to_string(c.access) + " " + rank, c.speaker,
                                 c.speakerIsBot);
    if (!c.speakerIsBot && c.access < kFreeRankAccess && !d.users.CanModerate(c.speaker, user))
        return "That user has higher access or is safelisted.";
    std::string answer = d.users.SetUserRank(user, rank);
    d.users.SaveUsers();
    return answer;
}

// The flags wait for the next save.
CommandResult setFlags(const Deps& d, CommandCall& c) {
    const std::string_view user = c.wordAt(0);
    if (user.empty()) return kNotTaken;
    if (!c.speakerIsBot && d.users.GetAccess(user) >= c.access) return std::string(kUserAbove);
    return d.users.SetUserFlags(user, c.wordAt(1));
}

CommandResult promote(const Deps& d, CommandCall& c) {
    if (!d.settings.RanksFile) return "Ranks system not activated.";
    return d.ranks.PromoteUser(c.wordAt(0), c.speaker, c.speakerIsBot);
}

CommandResult demote(const Deps& d, CommandCall& c) {
    if (!d.settings.RanksFile) return "Ranks system not activated";
    return d.ranks.DemoteUser(c.wordAt(0), c.speaker, c.speakerIsBot);
}

}  // namespace

void registerUserCommands(CommandRegistry& registry, const UserCommandDeps& deps) {
    using Handler = CommandResult (*)(const Deps&, CommandCall&);
    for (const auto& [name, handler] :
         std::initializer_list<std::pair<std::string_view, Handler>>{{"add", addUser},
                                                                     {"rem", removeUser},
                                                                     {"setrank", setRank},
                                                                     {"setflag", setFlags},
                                                                     {"promote", promote},
                                                                     {"demote", demote}})
        registry.attach(name, [deps, handler = handler](CommandCall& call) { return handler(deps, call); });
}

}  // namespace quarvel
