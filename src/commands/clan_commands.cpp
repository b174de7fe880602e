/*
 * Registers the clan commands. Each handler receives the ClanCommandDeps bound at registration and
 * reaches the clan object through d.clan.war3(), which is null when there is no clan object.
 * Commands that act on a member pass mayModerate before sending, and lookups go through clanInfo,
 * which matches member names against a pattern without regard to case. A handler returns kNotTaken
 * when its needed word is missing; otherwise it returns a text answer.
 */
#include "commands/clan_commands.h"

#include "core/like_pattern.h"
#include "core/text.h"

namespace quarvel {

std::vector<std::string> clanInfo(const ClanListModel& list, std::string_view pattern) {
    // Both the pattern and each name are lowered before LikeMatch, so case never decides a match.
    const std::string lowered = toLower(pattern);
    std::vector<std::string> lines;
    for (const ClanListItem& item : list.items())
        if (LikeMatch(toLower(item.name), lowered)) lines.push_back(item.toolTip());
    // No match, or an empty list, gives the single not-found line, so the result always has at
    // least one line.
    if (lines.empty()) lines.push_back(std::string(pattern) + " was not found in the clan list.");
    return lines;
}

namespace {

using Deps = ClanCommandDeps;

constexpr std::string_view kNoClan = "War3 not enabled.";
constexpr std::string_view kRefused = "That user has higher access or is safelisted.";

// Rank changes and removals reach the clan's leaders too; the console may act on anyone.
bool mayModerate(const Deps& d, const CommandCall& call, std::string_view target) {
    return call.fromConsole || d.users.CanModerate(call.speaker, target);
}

CommandResult clanPrivacy(const Deps& d, CommandCall& call) {
    const std::string word = toLower(call.wordAt(0));
    if (word == "private" || word == "priv") {
        // Private is queued with priority 4, public with 2.
        d.queue.QueueLine("/clan private", 4);
        return "The clan channel is now private and only clan members may enter.";
    }
    if (word == "public" || word == "pub") {
        d.queue.QueueLine("/clan public", 2);
        return "The clan channel is now public and anyone can enter.";
    }
    return kNotTaken;
}

CommandResult crank(const Deps& d, CommandCall& call) {
    const std::string name(call.wordAt(0));
    if (name.empty()) return kNotTaken;
    const std::string rank = toLower(call.wordAt(1));
    // A member-function pointer picks the request, so the access check and the send are written
    // once for all three ranks.
    void (War3Parse::*change)(std::string_view) = nullptr;
    std::string_view label;
    if (rank == "1" || rank == "peon") {
        change = &War3Parse::WC3ChangeToPeon;
        label = " to peon.";
    } else if (rank == "2" || rank == "grunt") {
        change = &War3Parse::WC3ChangeToGrunt;
        label = " to grunt.";
    } else if (rank == "3" || rank == "shaman") {
        change = &War3Parse::WC3ChangeToShaman;
        label = " to shaman.";
    } else {
        // A missing or unknown rank word, as in "crank Foo", shows Foo's clan information instead
        // and skips the access check.
        return CommandResult::fromLines(clanInfo(d.clan.list(), name));  // looking someone up changes nothing
    }
    // The access check comes before any request is sent; a refused call sends nothing.
    if (!mayModerate(d, call, name)) return std::string(kRefused);
    // Without a clan the request goes nowhere; the server's answer would report the outcome anyway.
    if (War3Parse* war3 = d.clan.war3()) (war3->*change)(name);
    return "Attempted to change " + name + std::string(label);
}

CommandResult cremove(const Deps& d, CommandCall& call) {
    const std::string name(call.wordAt(0));
    if (name.empty()) return kNotTaken;
    if (!mayModerate(d, call, name)) return std::string(kRefused);
    if (War3Parse* war3 = d.clan.war3()) war3->WC3Remove(name);
    return "Attempted to remove " + name + " from the clan.";
}

CommandResult cinfo(const Deps& d, CommandCall& call) {
    if (call.wordAt(0).empty()) return kNotTaken;
    return CommandResult::fromLines(clanInfo(d.clan.list(), call.wordAt(0)));
}

CommandResult createClan(const Deps& d, CommandCall& call) {
    const std::string_view tag = call.wordAt(0);
    if (tag.empty()) return kNotTaken;
    War3Parse* war3 = d.clan.war3();
    if (!war3) return std::string(kNoClan);
    // The tag is also used as the clan name.
    war3->CreateClan(tag, tag);
    return "Clan creation started.";
}

CommandResult acceptInvite(const Deps& d, CommandCall&) {
    War3Parse* war3 = d.clan.war3();
    if (!war3) return std::string(kNoClan);
    // The choice is stored on the clan object, so it lasts only as long as that object does.
    war3->setAcceptInvite(War3Parse::kAccept);
    return "Now auto-accepting all invites.";
}

CommandResult declineInvite(const Deps& d, CommandCall&) {
    War3Parse* war3 = d.clan.war3();
    if (!war3) return std::string(kNoClan);
    war3->setAcceptInvite(War3Parse::kDecline);
    return "Now auto-declining all invites.";
}

CommandResult invite(const Deps& d, CommandCall& call) {
    const std::string name(call.wordAt(0));
    if (name.empty()) return kNotTaken;
    War3Parse* war3 = d.clan.war3();
    if (!war3) return std::string(kNoClan);
    war3->WC3Invite(name);
    // WC3Invite sends straight to the transport, so the invite is charged to the queue's credit
    // here.
    d.queue.chargeCredit(100);
    return "[ " + name + "] invite sent.";
}

CommandResult refreshClanList(const Deps& d, CommandCall&) {
    War3Parse* war3 = d.clan.war3();
    if (!war3) return "War3 not enabled";
    war3->requestClanList();
    return "Clan list refreshed";
}

}  // namespace

void registerClanCommands(CommandRegistry& registry, const ClanCommandDeps& deps) {
    using Handler = CommandResult (*)(const Deps&, CommandCall&);
    // Each command's closure holds its own copy of deps; the registry is captured by reference
    // only while registering.
    const auto bind = [&](std::string_view name, Handler handler) {
        registry.attach(name, [deps, handler](CommandCall& call) { return handler(deps, call); });
    };
    bind("clan", clanPrivacy);
    bind("crank", crank);
    bind("cremove", cremove);
    bind("cinfo", cinfo);
    bind("createclan", createClan);
    bind("acceptinvite", acceptInvite);
    bind("declineinvite", declineInvite);
    bind("invite", invite);
    bind("refreshclanlist", refreshClanList);
}

}  // namespace quarvel
