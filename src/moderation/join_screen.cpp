/*
 * Screens a joining user in stages that share the JoinOpen_ flag. PreScreenJoin sets it at the
 * door, and ScreenBots and ScreenJoin add later tests. A test that bans closes the flag, so most
 * later tests skip that user. Bans go out either at once through SendBanNow, charged to the send
 * credit, or through FloodGuard::ProtectBan.
 */
#include "moderation/join_screen.h"

#include "bnet/statstring.h"
#include "core/colors.h"
#include "core/text.h"

namespace quarvel {
namespace {

using namespace colors;

constexpr uint32_t kSquelched = 0x20;

}  // namespace

// JoinOpen_ is set on every path here, so an earlier joiner's result never carries over.
void JoinScreen::PreScreenJoin(std::string_view rawName, std::string_view name) {
    FloodGuard& flood = d_.flood;
    ProtectionQueue& queue = d_.queue;
    // Diablo II is banned by "*" + account; everyone else by the name as the server sent it.
    const std::string target = queue.onDiablo() ? flood.banTarget(name) : std::string(rawName);
    // Nothing at the door acts on the spared; an armed EFP First waits for the next joiner.
    if (flood.spared(name)) {
        JoinOpen_ = true;
        return;
    }
    // EFP First bans one joiner directly, bypassing the queue, and disarms itself even when the
    // send fails. Only a line that was sent is charged 250 credit.
    if (flood.EfpFirst()) {
        const bool sent = queue.SendBanNow("/ban " + target + " EFP First");
        d_.console.AddChat("EFP First Sent", White);
        flood.setEfpFirst(false);
        if (sent) {
            (void)queue.RequiredDelay(60);
            queue.chargeCredit(250);
        }
        JoinOpen_ = false;
        return;
    }
    const std::string n(name);
    // Outside full lockdown the rejoin, auto-ban and shitlist tests stop at the first that acts.
    // For example, a rejoin ban leaves the auto-ban list unchecked.
    if (!flood.FullLockdown()) {
        JoinOpen_ = !flood.RejoinCheck(n);
        if (JoinOpen_) JoinOpen_ = !CheckAutoBan(n);
        if (JoinOpen_) JoinOpen_ = !CheckShitlist(n);
        // Counted whatever the tests before found.
        if (flood.MassLoadCheck()) {
            flood.ProtectBan(n, "LoadProtect", true);
            JoinOpen_ = false;
        }
        return;
    }
    // Full lockdown closes the door on every unspared joiner. Above 299 credit the ban goes to
    // ProtectBan without queueing; otherwise it is sent at once and charged 200 if sent.
    if (queue.sendCredit() > 299) {
        flood.ProtectBan(n, "EFP", false);
    } else {
        const bool sent = queue.SendBanNow("/ban " + target + " EFP");
        d_.console.AddChat("EFP Sent", White);
        if (sent) queue.chargeCredit(200);
    }
    JoinOpen_ = false;
}

// A closed join stays closed whatever BotCheck returns.
void JoinScreen::ScreenBots(std::string_view name, int32_t ping, uint32_t flags) {
    if (JoinOpen_) JoinOpen_ = !d_.flood.BotCheck(name, ping, flags);
}

ScreenedJoin JoinScreen::ScreenJoin(std::string_view name, uint32_t flags, int32_t ping,
                                    std::string_view statstring) {
    (void)ping;
    const BotSettings& s = d_.settings;
    const std::string n(name);
    const int access = d_.users.GetAccess(name);
    bool safe = d_.lists.IsOnSafelist(name);

    if (access < 80 && JoinOpen_ && !safe) JoinOpen_ = !d_.password.CheckChannelPass(n);

    const int16_t lockdown = d_.flood.LockdownLevel();
    const bool loadMode = d_.queue.LoadMode();
    if (JoinOpen_ && d_.chat.HaveOps && (lockdown > 0 || loadMode)) {
        // With lockdown 50, a user of access 40 is banned. With lockdown 0 in load mode the bar is
        // access 20, and load mode sends the ban without the [Lockdown] tag.
        if (!d_.flood.spared(name) && (access < lockdown || (lockdown == 0 && loadMode && access < 20))) {
            d_.queue.QueueLine(loadMode ? "/ban " + n : "/ban " + n + " [Lockdown]", 3);
            JoinOpen_ = false;
        }
    }

    ScreenedJoin out;
    out.product = productOfStatstring(statstring);
    // A dropped join returns with only the product filled in, so the clan, level and squelch tests
    // below never run.
    if (d_.flood.RejoinDrop() || (d_.chat.FloodMode == 2 && !safe && !s.Logging && !s.ChatWindow)) {
        out.dropped = true;
        return out;
    }

    const StatstringInfo info = ParseStatstring(statstring);
    out.tier = info.values.tier;
    out.race = info.values.race;
    out.clan = info.values.clan;
    if (out.product == "WAR3" || out.product == "W3XP") {
        const std::string& clan = info.values.clan;
        // A clan tag equal to AutoSafeTag, in any case, safelists the user and spares him from the
        // tests that follow.
        if (!clan.empty() && !s.AutoSafeTag.empty() && equalsNoCase(clan, s.AutoSafeTag) && !safe) {
            d_.lists.AddToSafelist(n);
            d_.console.AddChat("[" + n + "] autosafelisted(clan Tag: " + s.AutoSafeTag + ")", Yellow);
            safe = true;
        }
        const int level = info.values.level;
        const bool mayAct = access < 20 && !safe && d_.chat.HaveOps;
        // Level 3 with LevelBan 5 bans; with LevelBan 0 and LevelKick 5 it kicks. Only users under
        // access 20, not safelisted, while the bot has ops, are acted on. LevelMessage replaces
        // the bracketed reason.
        if (level < s.LevelBan && JoinOpen_) {
            if (mayAct) {
                if (!s.LevelMessage.empty())
                    d_.queue.QueueLine("/ban " + n + " " + s.LevelMessage, 1);
                else
                    d_.queue.QueueLine("/ban " + n + " [LevelBan (" + std::to_string(s.LevelBan) + ")]", 2);
                JoinOpen_ = false;
            }
        } else if (level < s.LevelKick) {
            if (mayAct) {
                if (!s.LevelMessage.empty())
                    d_.queue.QueueLine("/kick " + n + " " + s.LevelMessage, 1);
                else
                    d_.queue.QueueLine("/kick " + n + " [LevelKick (" + std::to_string(s.LevelKick) + ")]",
                                       2);
                JoinOpen_ = false;
            }
        } else if (JoinOpen_ && !safe) {
            JoinOpen_ = !MatchTagban(n, clan);
        }
    }

    // A safelisted squelched user is unsquelched even when the join is closed. The IP ban needs
    // the IPBan setting and an open join.
    if (flags & kSquelched) {
        if (safe) {
            d_.queue.QueueLine("/unsquelch " + n, 2);
            d_.console.AddChat("[" + n + "] unsquelched/unipbanned (safelist)", Yellow);
        } else if (s.IPBan && JoinOpen_) {
            d_.flood.ProtectBan(n, "IP Ban", true);
        }
    }
    out.display = withFlagTags(info.description, flags);
    return out;
}

bool JoinScreen::CheckAutoBan(std::string_view name) {
    const std::string lower = toLower(name);
    if (d_.lists.IsOnAutoBanList(lower)) {
        ProtectionQueue& queue = d_.queue;
        // Under 150 credit with ops the ban goes out at once. The 300 charge applies only when the
        // send succeeded and RequiredDelay is non-zero; true is returned either way.
        if (queue.sendCredit() < 150 && d_.chat.HaveOps) {
            const std::string line = "/ban " + d_.flood.banTarget(lower) + " [AutoBan]";
            if (queue.SendBanNow(line) && queue.RequiredDelay(static_cast<int32_t>(line.size())) != 0)
                queue.chargeCredit(300);
            return true;
        }
        d_.flood.ProtectBan(lower, "AutoBan", true);
        return true;
    }
    if (d_.roster.isBanned(name)) {
        d_.flood.ProtectBan(name, "AutoBan", true);
        return true;
    }
    return false;
}

bool JoinScreen::CheckShitlist(std::string_view name) {
    if (d_.lists.IsOnShitlist(name)) {
        d_.flood.ProtectBan(name, "ShitListed", true);
        return true;
    }
    return MatchTagban(name, "");
}

bool JoinScreen::MatchTagban(std::string_view name, std::string_view text) {
    if (text.empty()) text = name;
    // A spared user (access 70 or more among them) matches no tagban at all.
    if (d_.flood.spared(name)) return false;
    const auto tag = d_.lists.matchingTagban(text);
    if (!tag) return false;
    d_.flood.ProtectBan(name, "Tag[" + *tag + "]", true);
    return true;
}

// Unlike the join tests, this ignores JoinOpen_ and ops, and queues the ban for any unspared user
// under the lockdown level.
void JoinScreen::LockdownCheck(std::string_view name) {
    if (d_.users.GetAccess(name) < d_.flood.LockdownLevel() && !d_.flood.spared(name))
        d_.queue.QueueLine("/ban " + std::string(name) + " [Lockdown]", 3);
}

}  // namespace quarvel
