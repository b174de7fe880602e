/*
 * Registers the information command handlers, each a function taking a copy of the deps and the
 * call. Answers come from local state (users, ranks, roster, chat, clock); when the bot itself
 * speaks, whoami and whois also queue the server's query while answering locally. The uptime text
 * is built by uptimeParts from seconds rounded by roundedSeconds.
 */
#include "commands/info_commands.h"

#include <cmath>

#include "core/time_format.h"

namespace quarvel {
namespace {

using Handler = CommandResult (*)(const InfoCommandDeps&, CommandCall&);

// Whole seconds rounded from milliseconds, halves to even.
uint64_t roundedSeconds(uint64_t ms) {
    // Under the default rounding mode 1500 ms gives 2, 2500 ms gives 2 and 1499 ms gives 1.
    return static_cast<uint64_t>(std::nearbyint(static_cast<double>(ms) / 1000));
}

CommandResult whoAmI(const InfoCommandDeps& d, CommandCall& c) {
    // From the console or a bot-named script, the server's own whoami is queued too.
    if (c.speakerIsBot) d.queue.QueueLine("/whoami", 1);
    return d.users.DescribeUser(c.speaker);
}

CommandResult whoIs(const InfoCommandDeps& d, CommandCall& c) {
    const std::string_view name = c.wordAt(0);
    // A '*' pattern lists matching users and sends no server query.
    if (name.find('*') != std::string_view::npos) return CommandResult::fromLines(d.users.FindUsers(name));
    if (c.speakerIsBot) d.queue.QueueLine("/whois " + std::string(name), 1);
    return d.users.DescribeUser(name);
}

CommandResult ranks(const InfoCommandDeps& d, CommandCall& c) {
    if (!d.settings.RanksFile) return "ranks system not activated";
    // From the bot without a "//" echo, ShowRankTable is called and the answer is silent; everyone
    // else gets the list as lines.
    if (c.speakerIsBot && !c.consoleEcho) {
        d.ranks.ShowRankTable();
        return kSilent;
    }
    return CommandResult::fromLines(d.ranks.RankList());
}

CommandResult uptime(const InfoCommandDeps& d, CommandCall&) {
    // The unsigned difference stays right across the tick count's wrap, for connections up to 49.7 days.
    const uint32_t connected = d.clock.tickCount() - d.connection.ConnectStartTick();
    return uptimeText(connected, d.clock.systemUptimeMs());
}

CommandResult time(const InfoCommandDeps& d, CommandCall&) {
    const LocalTime now = d.clock.localTime();
    return "Current time: {" + formatTime(now) + " - " + formatShortDate(now) + "}";
}

CommandResult lastWhisper(const InfoCommandDeps& d, CommandCall&) {
    const std::string& name = d.channel.LastWhisperer;
    if (name.empty()) return "No one has whispered this bot.";
    return "[" + name + "] was the last user to whisper this bot.";
}

std::string pingOf(const InfoCommandDeps& d, std::string_view name) {
    // The ping is the one stored on the roster entry; no query is sent.
    if (const ChannelUser* user = d.roster.find(name))
        return std::string(name) + " had a ping of " + std::to_string(user->Ping) + "ms at logon.";
    return std::string(name) + " is not in the channel (or IgnoreGuests is on).";
}

}  // namespace

std::string uptimeParts(uint64_t s) {
    // 90061 s gives 1 day, 25 - 24 = 1 hour, 1501 - 1500 = 1 minute and 1 second: each part
    // subtracts the larger units already counted.
    const uint64_t days = s / 86400;
    const uint64_t hours = s / 3600 - days * 24;
    const uint64_t minutes = s / 60 - (s / 3600) * 60;
    // The seconds figure has no unit; uptimeText appends " seconds.".
    return std::to_string(days) + " days, " + std::to_string(hours) + " hours, " + std::to_string(minutes) +
           " minutes, " + std::to_string(s % 60);
}

std::string uptimeText(uint32_t connectionMs, uint64_t systemMs) {
    return "Connection uptime: " + uptimeParts(roundedSeconds(connectionMs)) + " seconds. " +
           "System uptime: " + uptimeParts(roundedSeconds(systemMs)) + " seconds.";
}

void registerInfoCommands(CommandRegistry& r, const InfoCommandDeps& d) {
    const auto bind = [&r, d](std::string_view name, Handler handler) {
        // The capture-less lambdas below convert to Handler, so they bind like the named
        // functions.
        r.attach(name, [d, handler](CommandCall& c) { return handler(d, c); });
    };
    bind("whoami", whoAmI);
    bind("whois", whoIs);
    bind("lastseen", [](const InfoCommandDeps& d, CommandCall& c) {
        return CommandResult(d.lastSeen.LastSeenReply(c.wordAt(0)));
    });
    bind("users", [](const InfoCommandDeps& d, CommandCall&) {
        std::vector<std::string> lines = d.users.ListUsers();
        // The label goes in front of the first line only.
        lines.front().insert(0, "Users: ");
        return CommandResult::fromLines(std::move(lines));
    });
    bind("ranks", ranks);
    bind("where", [](const InfoCommandDeps& d, CommandCall&) -> CommandResult {
        return d.chat.BotName + " in " + d.chat.CurrentChannel;
    });
    bind("server", [](const InfoCommandDeps& d, CommandCall&) -> CommandResult {
        return "I am currently connected to " + d.config.server + ".";
    });
    bind("uptime", uptime);
    bind("ver", [](const InfoCommandDeps& d, CommandCall&) -> CommandResult {
        return "Quarvel " + d.versionText + " (Tamsel Edition)";
    });
    bind("time", time);
    bind("lastwhisper", lastWhisper);
    bind("pingme",
         [](const InfoCommandDeps& d, CommandCall& c) -> CommandResult { return pingOf(d, c.speaker); });
    bind("ping",
         [](const InfoCommandDeps& d, CommandCall& c) -> CommandResult { return pingOf(d, c.wordAt(0)); });
}

}  // namespace quarvel
