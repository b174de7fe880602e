/*
 * Moderation commands turn a call into lines queued for the server at fixed priorities, after
 * checking ops and whether the speaker may moderate the target. Wildcard targets are resolved
 * through the roster. Each match the speaker may moderate is acted on, and the answer reports how
 * many were spared. A plain name is checked once, with moderationRefusal or mayModerate. The
 * moderation_args helpers split a call into name, account and reason and are shared with the list
 * commands, which are registered last. timeban also records each ban with the flood tracker, and
 * ipban, exile and their undos update the auto-ban list and shitlist next to the lines they queue.
 */
#include "commands/moderation_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "core/colors.h"
#include "core/text.h"
#include "moderation/channel_sweep.h"

namespace quarvel {

namespace moderation_args {

// Everything after the first space: "foo spam now" gives "spam now", and an argument with no space
// gives an empty view.
std::string_view rest(const CommandCall& call) {
    const size_t blank = call.args.find(' ');
    return blank == std::string::npos ? std::string_view() : std::string_view(call.args).substr(blank + 1);
}

// The part after the first '*': "a*b" gives "b". A name with no star, or one ending in it such as
// "ab*", comes back unchanged.
std::string_view account(std::string_view name) {
    const size_t star = name.find('*');
    if (star == std::string_view::npos || star + 1 == name.size()) return name;
    return name.substr(star + 1);
}

// "x*foo bye" gives "foo bye": the stripped name plus any reason.
std::string withAccount(const CommandCall& call) {
    std::string text(account(call.wordAt(0)));
    if (call.args.find(' ') != std::string::npos) text += " " + std::string(rest(call));
    return text;
}

// The console skips the access check; any other speaker needs CanModerate on the target.
bool mayModerate(const ModerationCommandDeps& d, const CommandCall& call, std::string_view target) {
    return call.fromConsole || d.users.CanModerate(call.speaker, target);
}

// Binds a plain handler to a copy of deps for registry.attach.
void attachWith(CommandRegistry& registry, const ModerationCommandDeps& deps, std::string_view name,
                Handler handler) {
    registry.attach(name, [deps, handler](CommandCall& call) { return handler(deps, call); });
}

}  // namespace moderation_args

namespace {

using Deps = ModerationCommandDeps;
using namespace moderation_args;

// kick uses the dotted form below, and every other plain refusal uses this one.
constexpr std::string_view kRefused = "That user has higher access or is safelisted";
constexpr std::string_view kKickRefused = "That user has higher access or is safelisted.";
constexpr std::string_view kNoOps = "I don't have ops.";
constexpr std::string_view kNotThatMany = "There aren't that many users in the channel";
constexpr std::string_view kTimebanTooLong = "Timeban time out of range";
constexpr int16_t kBanPriority = 3;
// Kicks, squelches and single unbans go out at 2. Bans, wildcard unbans and the ipban and exile
// lines go out at 3.
constexpr int16_t kActPriority = 2;  // kicks, squelches, single unbans
constexpr int16_t kTalkPriority = 1;
// Used when the minutes word is missing, not a number, or zero.
constexpr double kDefaultTimebanMinutes = 10;
constexpr size_t kTimebansPerLine = 4;

// The closing texts of a pattern form.
struct PatternTexts {
    // Given when the wildcard matched nobody.
    std::string_view noneFound;
    std::string_view notActed;  // follows the count of users spared
};
constexpr PatternTexts kBanTexts{"No users found", " users not banned (due to access or safelist)"};
constexpr PatternTexts kKickTexts{"No users found.", " users not kicked (due to access or safelist)."};
constexpr PatternTexts kSquelchTexts{"No users found", " users not squelched (due to access or safelist)"};
constexpr PatternTexts kLastbanTexts{"No users found", " users not banned (due to access or safelist)."};

// matched counts every name returned; notActed counts those mayModerate refused.
struct Outcome {
    size_t matched = 0;
    size_t notActed = 0;
};

bool holdsAny(std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != std::string_view::npos;
}

// Acts on every matched user the speaker may moderate and counts the others.
Outcome actOnEach(const Deps& d, const CommandCall& call, const std::vector<std::string>& names,
                  const std::function<void(const std::string&)>& act) {
    // matched is the full list size, whether or not each name gets acted on.
    Outcome o{names.size(), 0};
    for (const std::string& name : names) {
        if (mayModerate(d, call, name))
            act(name);
        else
            ++o.notActed;
    }
    return o;
}

// While a flood is fought the channel hears nothing more from the bot than it must.
CommandResult closingAnswer(const Deps& d, const Outcome& o, const PatternTexts& texts) {
    // Example: 5 matched and 2 spared gives "2 users not banned (due to access or safelist)". If
    // all were acted on, the answer is silent.
    if (d.chat.FloodMode >= 1) return kSilent;
    if (o.matched == 0) return std::string(texts.noneFound);
    if (o.notActed > 0) return std::to_string(o.notActed) + std::string(texts.notActed);
    return kSilent;
}

// ban and kick share their shape; they differ in the line, its priority, the refusal and the texts.
struct BanKind {
    // Ends in a space so the name can follow directly.
    std::string_view line;  // "/ban " or "/kick "
    int16_t priority;
    const PatternTexts& texts;
};

CommandResult banOrKickPattern(const Deps& d, const CommandCall& call, const BanKind& kind) {
    const std::string pattern(call.wordAt(0));
    // With no reason, the pattern itself becomes the reason: "ban *spam*" queues "/ban <name>
    // *spam*" for each match.
    const std::string reason = rest(call).empty() ? pattern : std::string(rest(call));
    const Outcome o = actOnEach(d, call, d.roster.WildCardChannel(pattern, false), [&](const std::string& n) {
        d.queue.QueueLine(std::string(kind.line) + n + " " + reason, kind.priority);
    });
    return closingAnswer(d, o, kind.texts);
}

CommandResult ban(const Deps& d, CommandCall& call) {
    const std::string_view target = call.wordAt(0);
    if (target.empty()) return kNotTaken;
    if (!d.chat.HaveOps) return std::string(kNoOps);
    // A '*' or '%' in the target makes it a pattern; ban and kick use the same two characters.
    if (holdsAny(target, "*%")) return banOrKickPattern(d, call, {"/ban ", kBanPriority, kBanTexts});
    if (auto refusal = moderationRefusal(d.users, call, ModerationAct::Ban, target)) return *refusal;
    // The whole argument text is sent, so the name keeps any star prefix and the reason follows.
    d.queue.QueueLine("/ban " + call.args, kBanPriority);
    return kSilent;
}

CommandResult kick(const Deps& d, CommandCall& call) {
    const std::string_view target = call.wordAt(0);
    if (target.empty()) return kNotTaken;
    if (!d.chat.HaveOps) return std::string(kNoOps);
    if (holdsAny(target, "*%")) return banOrKickPattern(d, call, {"/kick ", kActPriority, kKickTexts});
    // A kick runs through the kick-specific refusal, which also lets a speaker kick himself.
    if (auto refusal = moderationRefusal(d.users, call, ModerationAct::Kick, target)) return *refusal;
    d.queue.QueueLine("/kick " + call.args, kActPriority);
    return kSilent;
}

CommandResult squelch(const Deps& d, CommandCall& call) {
    const std::string_view target = call.wordAt(0);
    if (target.empty()) return kNotTaken;
    // Neither squelch nor unsquelch checks ops.
    if (holdsAny(target, "*%")) {
        const Outcome o = actOnEach(d, call, d.roster.SquelchWildCard(target), [&](const std::string& n) {
            d.queue.QueueLine("/squelch " + n, kActPriority);
        });
        return closingAnswer(d, o, kSquelchTexts);
    }
    if (auto refusal = moderationRefusal(d.users, call, ModerationAct::Squelch, target)) return *refusal;
    d.queue.QueueLine("/squelch " + std::string(target), kActPriority);
    return kSilent;
}

CommandResult unsquelch(const Deps& d, CommandCall& call) {
    const std::string_view target = call.wordAt(0);
    if (target.empty()) return kNotTaken;
    // Only '*' makes a pattern here and there is no access check, so a '%' target is sent as a
    // plain name.
    if (holdsAny(target, "*")) {
        const std::vector<std::string> names = d.roster.UnSquelchWildCard(target);
        for (const std::string& n : names) d.queue.QueueLine("/unsquelch " + n, kActPriority);
        // Silence during a flood or when anyone matched; otherwise "No users found".
        if (d.chat.FloodMode >= 1 || !names.empty()) return kSilent;
        return std::string(kSquelchTexts.noneFound);
    }
    d.queue.QueueLine("/unsquelch " + std::string(target), kActPriority);
    return kSilent;
}

CommandResult unban(const Deps& d, CommandCall& call) {
    const std::string_view target = call.wordAt(0);
    if (target.empty()) return kNotTaken;
    if (!d.chat.HaveOps) return std::string(kNoOps);
    // A pattern unban queues at ban priority and echoes each name to the console in white. It does
    // not touch the auto-ban list, which the single-name path below clears.
    if (holdsAny(target, "*")) {
        for (const std::string& n : d.roster.WCUnban(target)) {
            d.queue.QueueLine("/unban " + n, kBanPriority);
            d.console.AddChat(n, colors::White);
        }
        return kSilent;
    }
    d.queue.QueueLine("/unban " + call.args, kActPriority);
    d.moderation.RemoveFromAutoBanList(std::string(target));
    return kSilent;
}

// A decimal number such as "10" or "1.5"; anything else, "1e3" and "inf" included, is none.
std::optional<double> decimalNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string minutesText(double minutes) {
    char buffer[400];
    const auto [stop, error] =
        std::to_chars(buffer, buffer + sizeof buffer, minutes, std::chars_format::fixed);
    // On a conversion error the minutes text comes back empty.
    return error == std::errc() ? std::string(buffer, stop) : std::string();
}

CommandResult timeban(const Deps& d, CommandCall& call) {
    const std::string_view target = call.wordAt(0);
    if (target.empty() || !d.chat.HaveOps) return kNotTaken;
    // A negative value passes parsing but gives negative seconds, so it is refused as out of range
    // below.
    double minutes = decimalNumber(call.wordAt(1)).value_or(0);
    if (minutes == 0) minutes = kDefaultTimebanMinutes;
    // The table counts whole seconds in 32 bits; a time that does not fit would wrap into a short one.
    const double seconds = std::nearbyint(minutes * 60);
    // For example, 1.5 minutes gives 90 seconds, while 40000000 minutes gives 2.4e9 seconds, above
    // 2147483647, and is refused. The negated form also fails on NaN.
    if (!(seconds >= 0 && seconds <= std::numeric_limits<int32_t>::max()))
        return std::string(kTimebanTooLong);
    std::string reason;
    // The reason is everything after the second word: "timeban foo 5 spam bot" gives "spam bot".
    const size_t first = call.args.find(' ');
    const size_t second = first == std::string::npos ? first : call.args.find(' ', first + 1);
    if (second != std::string::npos) reason = call.args.substr(second + 1);
    // For the example above, the queued line is "/ban foo Timeban [5 minutes] spam bot"; shortest
    // fixed form prints 5.0 as "5".
    const std::string tail = " Timeban [" + minutesText(minutes) + " minutes] " + reason;
    const auto banFor = [&](const std::string& name) {
        d.queue.QueueLine("/ban " + name + tail, kBanPriority);
        // The cast is exact enough, since seconds was already rounded and range-checked.
        d.moderation.flood().AddTimeban(name, static_cast<int32_t>(seconds));
    };
    // Only '*' makes a timeban pattern; it uses the ban texts for the answer.
    if (holdsAny(target, "*"))
        return closingAnswer(d, actOnEach(d, call, d.roster.WildCardChannel(target, false), banFor),
                             kBanTexts);
    // A plain timeban uses mayModerate, so there is no self-kick exception here.
    if (!mayModerate(d, call, target)) return std::string(kRefused);
    banFor(std::string(target));
    return kSilent;
}

CommandResult timebans(const Deps& d, CommandCall&) {
    // Entries with an empty name are skipped and not counted.
    std::vector<const Timeban*> listed;
    for (const Timeban& t : d.moderation.flood().timebans())
        if (!t.name.empty()) listed.push_back(&t);
    std::vector<std::string> lines{"Timebans:"};
    // Four entries per line: with 5 entries the first line is "Timebans:a/60, b/60, c/60, d/60, "
    // and the last is "Timebans: e/60(5 users)". With exactly 4, the last line is "Timebans: (4
    // users)".
    for (size_t i = 0; i < listed.size(); ++i) {
        lines.back() += listed[i]->name + "/" + std::to_string(listed[i]->seconds);
        if (i + 1 < listed.size()) lines.back() += ", ";
        if ((i + 1) % kTimebansPerLine == 0) lines.emplace_back("Timebans: ");
    }
    lines.back() += "(" + std::to_string(listed.size()) + " users)";
    return CommandResult::fromLines(std::move(lines));
}

// The last N comers are the last N roster positions: count - N + 1 to count.
CommandResult lastban(const Deps& d, CommandCall& call) {
    const std::string_view target = call.wordAt(0);
    if (target.empty()) return kNotTaken;
    if (!d.chat.HaveOps) return std::string(kNoOps);
    // A target that is not an int32 number is silently ignored.
    const auto wanted =
        parseNumber(target, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!wanted) return kSilent;
    const auto count = static_cast<int64_t>(d.roster.users().size());
    if (*wanted > count) return std::string(kNotThatMany);
    const std::string reason =
        rest(call).empty() ? "Last " + std::to_string(*wanted) : std::string(rest(call));
    std::vector<std::string> names;
    // With 10 users, "lastban 3" asks the roster for "%8-10". A count of zero or below matches
    // nobody, which answers "No users found" outside a flood.
    if (*wanted >= 1)
        names = d.roster.WildCardChannel(
            "%" + std::to_string(count - *wanted + 1) + "-" + std::to_string(count), false);
    const Outcome o = actOnEach(d, call, names, [&](const std::string& n) {
        d.queue.QueueLine("/ban " + n + " " + reason, kBanPriority);
    });
    return closingAnswer(d, o, kLastbanTexts);
}

// mode is handed to StartSweep; answer is the opening of the text the bot's own call gets back.
struct SweepRow {
    std::string_view command;
    uint8_t mode;
    std::string_view answer;
};
constexpr SweepRow kSweeps[] = {
    {"channelban", ChannelSweep::Ban, "Sweep-Banning Channel ["},
    {"channelsquelch", ChannelSweep::Squelch, "Sweep-Squelching Channel ["},
    {"channelshitlist", ChannelSweep::Shitlist, "Sweep-Shitlisting Channel ["},
    {"channelexile", ChannelSweep::Exile, "Sweep-Exiling Channel ["},
};

CommandResult sweep(const Deps& d, const CommandCall& call, const SweepRow& row) {
    if (call.args.empty()) return kNotTaken;
    // The access is clamped into int16: 40000 becomes 32767.
    const auto access = static_cast<int16_t>(std::clamp<int>(call.access, std::numeric_limits<int16_t>::min(),
                                                             std::numeric_limits<int16_t>::max()));
    d.moderation.sweep().StartSweep(call.args, call.speaker, access, row.mode);
    // Only the bot's own call gets text back, for example "Sweep-Banning Channel [foo]"; others
    // hear nothing.
    if (!call.speakerIsBot) return kSilent;
    return std::string(row.answer) + call.args + "]";
}

// There is no ops check. The ban keeps the reason, the squelch uses the bare name, and the name is
// added to the auto-ban list.
CommandResult ipban(const Deps& d, CommandCall& call) {
    if (call.wordAt(0).empty()) return kNotTaken;
    const std::string target(account(call.wordAt(0)));
    if (!mayModerate(d, call, target)) return std::string(kRefused);
    d.queue.QueueLine("/ban " + withAccount(call), kBanPriority);
    d.queue.QueueLine("/squelch " + target, kBanPriority);
    d.moderation.lists().AddToAutoBanList(target);
    return "[" + target + "] IPbanned";
}

// No access check: any caller reaching it unbans, unsquelches and removes from the auto-ban list.
CommandResult unipban(const Deps& d, CommandCall& call) {
    if (call.wordAt(0).empty()) return kNotTaken;
    const std::string target(account(call.wordAt(0)));
    d.queue.QueueLine("/unban " + withAccount(call), kBanPriority);
    d.queue.QueueLine("/unsquelch " + target, kBanPriority);
    d.moderation.RemoveFromAutoBanList(target);
    return "[" + target + "] unIPbanned";
}

// The shitlist add is not saved here, unlike the shitlist command.
CommandResult exile(const Deps& d, CommandCall& call) {
    if (call.wordAt(0).empty()) return kNotTaken;
    const std::string target(account(call.wordAt(0)));
    if (!mayModerate(d, call, target)) return std::string(kRefused);
    d.moderation.lists().AddToShitlist(target);
    d.queue.QueueLine("/ban " + target + " [Exiled]", kBanPriority);
    d.queue.QueueLine("/squelch " + target, kBanPriority);
    d.moderation.lists().AddToAutoBanList(target);
    return "[" + target + "] Exiled";
}

CommandResult unexile(const Deps& d, CommandCall& call) {
    if (call.wordAt(0).empty()) return kNotTaken;
    const std::string target(account(call.wordAt(0)));
    // Read before the removal: the unban and unsquelch go out only for a name that was listed,
    // while the auto-ban removal happens either way.
    const bool listed = d.moderation.lists().IsOnShitlist(target);
    std::string answer = d.moderation.lists().RemoveFromShitlist(target);
    d.moderation.RemoveFromAutoBanList(target);
    if (!listed) return answer;
    d.queue.QueueLine("/unban " + target, kBanPriority);
    d.queue.QueueLine("/unsquelch " + target, kBanPriority);
    return "[" + target + "] Unexiled";
}

CommandResult fban(const Deps& d, CommandCall& call) {
    if (call.wordAt(0).empty()) return kNotTaken;
    const std::string target(account(call.wordAt(0)));
    if (!mayModerate(d, call, target)) return std::string(kRefused);
    d.moderation.ProtectBan(target, std::string(rest(call)), true);
    return kSilent;
}

CommandResult designate(const Deps& d, CommandCall& call) {
    if (call.args.empty()) return kNotTaken;
    if (!d.chat.HaveOps) return std::string(kNoOps);
    // The heir is the account name plus any words after it; the announcement line is queued as
    // ordinary chat.
    const std::string heir = withAccount(call);
    d.queue.QueueLine("/designate " + heir, kTalkPriority);
    d.queue.QueueLine("I have designated [" + heir + "]", kTalkPriority);
    return kSilent;
}

// Hands the operator status over: the heir takes it when the bot leaves.
CommandResult op(const Deps& d, CommandCall& call) {
    if (call.args.empty()) return kNotTaken;
    if (!d.chat.HaveOps) return "I don't have ops";
    // The designate line is queued before the rejoin. This no-ops text has no period, unlike
    // kNoOps.
    d.queue.QueueLine("/designate " + withAccount(call), kActPriority);
    d.queue.QueueLine("/rejoin", kTalkPriority);
    return kSilent;
}

CommandResult safecheck(const Deps& d, CommandCall& call) {
    // No name is silent here, not untaken.
    if (call.wordAt(0).empty()) return kSilent;
    const std::string target(account(call.wordAt(0)));
    const bool safe = d.moderation.IsOnSafelist(target);
    return "User [" + target + "]" + (safe ? " is safelisted" : " not safelisted");
}

CommandResult clearbanlist(const Deps& d, CommandCall&) {
    // Clears both the roster's ban list and the stored auto-ban list.
    d.roster.ClearBanList();
    d.moderation.lists().ClearAutoBanList();
    return "Cleared banned list.";
}

}  // namespace

std::optional<std::string_view> moderationRefusal(const UserAccess& users, const CommandCall& call,
                                                  ModerationAct act, std::string_view target) {
    // Ban and squelch are refused unless the speaker is the console or CanModerate allows it. A
    // kick is also allowed on the speaker's own name, compared without case. A kick target ending
    // in '"' is always refused, even from the console.
    const bool mayAct = call.fromConsole || users.CanModerate(call.speaker, target);
    if (act != ModerationAct::Kick) return mayAct ? std::nullopt : std::optional(kRefused);
    // Anyone may kick himself.
    const bool allowed = mayAct || equalsNoCase(target, call.speaker);
    return allowed && !target.ends_with('"') ? std::nullopt : std::optional(kKickRefused);
}

// The sweep closures hold references to rows of a static array. banned and bancount are
// capture-less lambdas converted to Handler. The list commands are registered last with the same
// deps.
void registerModerationCommands(CommandRegistry& registry, const ModerationCommandDeps& deps) {
    const auto attach = [&](std::string_view name, Handler handler) {
        attachWith(registry, deps, name, handler);
    };
    attach("ban", ban);
    attach("kick", kick);
    attach("squelch", squelch);
    attach("unsquelch", unsquelch);
    attach("unban", unban);
    attach("timeban", timeban);
    attach("timebans", timebans);
    attach("lastban", lastban);
    for (const SweepRow& row : kSweeps)
        registry.attach(row.command, [deps, &row](CommandCall& call) { return sweep(deps, call, row); });
    attach("ipban", ipban);
    attach("unipban", unipban);
    attach("exile", exile);
    attach("unexile", unexile);
    attach("fban", fban);
    attach("designate", designate);
    attach("op", op);
    attach("safecheck", safecheck);
    attach("clearbanlist", clearbanlist);
    attach("banned", [](const Deps& d, CommandCall&) -> CommandResult {
        return CommandResult::fromLines(d.roster.GetBannedList());
    });
    attach("bancount", [](const Deps& d, CommandCall&) -> CommandResult {
        return std::to_string(d.roster.GetBanCount()) + " users have been banned.";
    });
    registerListCommands(registry, deps);
}

}  // namespace quarvel
