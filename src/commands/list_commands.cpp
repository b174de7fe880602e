// The stored-list commands: each change is saved at once, since the lists are what the owner keeps.
#include "commands/moderation_commands.h"
#include "core/stored_text.h"

namespace quarvel {
namespace {

using Deps = ModerationCommandDeps;
using namespace moderation_args;

// Given when mayModerate refuses; the shitlist and tagban adds share it.
constexpr std::string_view kNoAccess = "You do not have sufficient access or the user is safelisted";
// Only the adding form of safelist checks this: a call with no name lists the safelist before the
// check, so lower access still reads it.
constexpr int kSafelistAddAccess = 70;
// The mode runBanCheck gets after a tagban add.
constexpr uint8_t kShitlistCheck = 1;
// QueueLine takes these as its second argument: list bans go out at 3 and the safelist's unban at
// 1.
constexpr int16_t kBanPriority = 3;
constexpr int16_t kTalkPriority = 1;
constexpr bool kReportSave = false;  // not quiet: a command's save is the owner's own

// With no name it answers the stored list. Otherwise the name is refused first for stored text and
// then for access, then added, banned and saved. For "shitlist foo*bar spam" the target is "bar"
// and the queued line is "/ban bar spam [Shitlist]".
CommandResult shitlist(const Deps& d, CommandCall& call) {
    StoredLists& lists = d.moderation.lists();
    if (call.wordAt(0).empty()) return CommandResult::fromLineEnds("Shitlist: " + lists.ShitlistText());
    const std::string target(account(call.wordAt(0)));
    if (auto refusal = refuseStoredText("name", target)) return *refusal;
    if (!mayModerate(d, call, target)) return std::string(kNoAccess);
    lists.AddToShitlist(target);
    // withAccount keeps any reason after the name, so the reason shows before the "[Shitlist]"
    // tag.
    d.queue.QueueLine("/ban " + withAccount(call) + " [Shitlist]", kBanPriority);
    (void)lists.SaveShitlist(kReportSave);
    return "[" + target + "] added to the shitlist.";
}

// The unban goes out even for a name that was not listed: it may still be banned from an earlier add.
CommandResult shitdel(const Deps& d, CommandCall& call) {
    if (call.wordAt(0).empty()) return kNotTaken;
    StoredLists& lists = d.moderation.lists();
    const std::string target(account(call.wordAt(0)));
    // Whatever RemoveFromShitlist answers is returned, and the save and the unban run either way.
    std::string answer = lists.RemoveFromShitlist(target);
    (void)lists.SaveShitlist(kReportSave);
    d.queue.QueueLine("/unban " + target, kBanPriority);
    return answer;
}

CommandResult safelist(const Deps& d, CommandCall& call) {
    StoredLists& lists = d.moderation.lists();
    if (call.wordAt(0).empty()) return CommandResult::fromLineEnds("Safelist: " + lists.SafelistText());
    // Below 70 access an add is left untaken rather than refused.
    if (call.access < kSafelistAddAccess) return kNotTaken;
    const std::string target(account(call.wordAt(0)));
    if (auto refusal = refuseStoredText("name", target)) return *refusal;
    lists.AddToSafelist(target);
    (void)lists.RemoveFromShitlist(target);
    d.queue.QueueLine("/unban " + target, kTalkPriority);
    d.moderation.RemoveFromAutoBanList(target);
    (void)lists.SaveSafelist(kReportSave);
    (void)lists.SaveShitlist(kReportSave);
    return "[" + target + "] added to the safelist.";
}

CommandResult safedel(const Deps& d, CommandCall& call) {
    if (call.wordAt(0).empty()) return kNotTaken;
    StoredLists& lists = d.moderation.lists();
    const std::string target(account(call.wordAt(0)));
    // An equal access refuses too: only a target below the speaker's access can be removed, and
    // the bot itself skips the check. The target here is the account part of the name.
    if (!call.speakerIsBot && d.users.GetAccess(target) >= call.access) return "That user has higher access";
    std::string answer = lists.RemoveFromSafelist(target);
    (void)lists.SaveSafelist(kReportSave);
    return answer;
}

CommandResult tagban(const Deps& d, CommandCall& call) {
    StoredLists& lists = d.moderation.lists();
    // A tag is stored as typed, with no account stripping, unlike the name lists.
    const std::string tag(call.wordAt(0));
    if (tag.empty()) return CommandResult::fromLineEnds("TagBans: " + lists.TagbansText());
    if (auto refusal = refuseStoredText("tagban", tag)) return *refusal;
    if (!mayModerate(d, call, tag)) return std::string(kNoAccess);
    lists.AddTagban(tag);
    // Those already present who match are banned now, not only when they next join.
    d.roster.runBanCheck(kShitlistCheck, d.moderation);
    (void)lists.SaveTagbans(kReportSave);
    return "[" + tag + "] added to tagbans.";
}

// No access check: any caller reaching tagdel removes the tag and saves.
CommandResult tagdel(const Deps& d, CommandCall& call) {
    const std::string tag(call.wordAt(0));
    if (tag.empty()) return kNotTaken;
    StoredLists& lists = d.moderation.lists();
    std::string answer = lists.RemoveTagban(tag);
    (void)lists.SaveTagbans(kReportSave);
    return answer;
}

}  // namespace

// Each handler is bound to a copy of deps through attachWith; the copy holds the same references.
void registerListCommands(CommandRegistry& registry, const ModerationCommandDeps& deps) {
    const auto attach = [&](std::string_view name, Handler handler) {
        attachWith(registry, deps, name, handler);
    };
    attach("shitlist", shitlist);
    attach("shitdel", shitdel);
    attach("safelist", safelist);
    attach("safedel", safedel);
    attach("tagban", tagban);
    attach("tagdel", tagdel);
}

}  // namespace quarvel
