#include "moderation/flood_guard.h"

#include <algorithm>
#include <limits>

#include "core/colors.h"
#include "core/text.h"

namespace quarvel {

namespace {

constexpr std::string_view kSpamDropOn = "Mass Spamming Detected - Drop Protection Enabled";
constexpr std::string_view kRejoinDropOn = "Rejoin/MassLoad Detection - Drop Protection Enabled";
constexpr std::string_view kRejoinDropOff = "Drop Protection Disabled";
constexpr std::string_view kSpamDropOff = "Spam Drop Protection Disabled";
constexpr std::string_view kFastJoinLeave = "Fast join/leave, watchout boy!";
constexpr std::string_view kEfpArmed = "Time to beat down";

constexpr uint32_t kUdpPlug = 0x10;
constexpr int kSparedAccess = 70;

// Below this credit a protection ban goes out at once instead of waiting in the ban queue.
constexpr int32_t kDirectBanCredit = 250;
constexpr int32_t kDirectBanCharge = 240;

// The counters stop at their top instead of wrapping: a wrapped count would end a flood's protection
// while the flood goes on, or keep it on forever.
void bump(int16_t& counter) {
    if (counter < std::numeric_limits<int16_t>::max()) ++counter;
}
void drop(int16_t& counter) { counter = counter > 0 ? static_cast<int16_t>(counter - 1) : 0; }

}  // namespace

FloodGuard::FloodGuard(const Deps& deps) : d_(deps) {}

int FloodGuard::floodMode() const { return std::clamp(d_.chat.FloodMode, 0, 2); }

bool FloodGuard::within(std::optional<uint32_t> then, int32_t ms) const {
    if (!then) return false;
    const int32_t passed = tickDiff(d_.clock.tickCount(), *then);
    return passed >= 0 && passed < ms;
}

std::string FloodGuard::banTarget(std::string_view name) const {
    std::string target;
    if (d_.queue.onDiablo()) target = "*";
    target += name;
    return target;
}

bool FloodGuard::spared(std::string_view name) const {
    if (!d_.chat.BotName.empty() && equalsNoCase(name, d_.chat.BotName)) return true;
    return d_.lists.IsOnSafelist(name) || d_.users.GetAccess(name) >= kSparedAccess;
}

void FloodGuard::ProtectBan(std::string_view name, std::string_view reason, bool queueIfBusy) {
    if (name.empty() || !d_.chat.HaveOps || spared(name)) return;
    const std::string target = banTarget(name);
    if (d_.queue.sendCredit() < kDirectBanCredit) {
        // A ban the server's quota holds back is charged when it leaves the ban queue instead.
        if (d_.queue.SendBanNow("/ban " + target + " " + std::string(reason)))
            d_.queue.chargeCredit(kDirectBanCharge);
    } else if (queueIfBusy) {
        // Load mode keeps ban lines short so more of them fit the credit.
        const std::string line =
            d_.queue.LoadMode() ? "/ban " + target : "/ban " + target + " " + std::string(reason);
        d_.queue.QueueBan(line, true);
    }
    // The re-ban on return looks the plain name up, so the Diablo II "*" stays out of the list.
    d_.lists.AddToAutoBanList(name);
}

bool FloodGuard::SpamCheck(std::string_view name) {
    SpamMeter_ += 0.4F;
    if (SpamMeter_ > 22 && !SpamDrop_) {
        d_.console.AddChat(kSpamDropOn, colors::Magenta);
        SpamDrop_ = true;
        SpamMeter_ = 30;
    }
    if (!d_.settings.SpamBan) return false;
    std::string n = toLower(name);
    const uint32_t now = d_.clock.tickCount();
    if (n != LastSpeaker_) {
        LastSpeaker_ = std::move(n);
        SpeakerLines_ = 1;
        SpeakerTick_ = now;
        return false;
    }
    bump(SpeakerLines_);
    if (SpeakerLines_ > 2 && within(SpeakerTick_, 700)) {
        ProtectBan(n, "SpamBan", true);
        return true;
    }
    if (SpeakerLines_ > 2) {
        // Slower than three lines in 700 ms: the run starts again at this line.
        SpeakerTick_ = now;
        SpeakerLines_ = 1;
    }
    return false;
}

bool FloodGuard::RepeatCheck(std::string_view name, std::string_view text) {
    const int16_t mode = d_.settings.RepeatBan;
    if (mode == 0) return false;
    std::string t = toLower(text);
    if (t.empty()) return false;

    // Short lines ("lol", "gg") and commands are said often in good faith: they get one saying more.
    const std::string trigger = toLower(d_.config.trigger);
    int s = (t.size() < 5 || (!trigger.empty() && t.starts_with(trigger))) ? -1 : 0;
    bool banned = false;
    for (const std::string& said : TalkHistory_) {
        if (said != t) continue;
        if (++s == 2) {
            ProtectBan(name, "RepeatBan", true);
            banned = true;
            break;
        }
    }
    if (!banned && mode == 2 && d_.users.GetAccess(name) < 20 && t.size() > 4 &&
        (std::string_view(t).substr(0, 18) == std::string_view(TalkHistory_[0]).substr(0, 18) ||
         t == TalkHistory_[1])) {
        ProtectBan(name, "MimicBan", true);
        banned = true;
    }
    std::move_backward(TalkHistory_.begin(), TalkHistory_.end() - 1, TalkHistory_.end());
    TalkHistory_[0] = std::move(t);
    return banned;
}

bool FloodGuard::FastTalkCheck(std::string_view name) {
    if (!d_.settings.FastTalkBan || name.empty() || name != LastJoiner_ || !within(LastJoinTick_, 200))
        return false;
    ProtectBan(name, "Fast Join/Talk", true);
    return true;
}

bool FloodGuard::RejoinCheck(std::string_view name) {
    // Without the rejoin ban no joiner is recorded, so the fast-talk check and the flood filter stay idle.
    if (!d_.settings.RejoinBan || name.empty()) return false;
    if (name != LastJoiner_) {
        LastJoiner_ = std::string(name);
        RejoinCount_ = 0;
        LastJoinTick_.reset();
    } else {
        bump(RejoinCount_);
        const int mode = floodMode();
        if (within(LastJoinTick_, 800)) {
            // In the raised flood modes the join is only closed: the bans would cost credit the flood needs.
            if (mode == 0) ProtectBan(name, "FastRejoin", true);
            return true;
        }
        if (RejoinCount_ + mode > 3) {
            ProtectBan(name, "Rejoin Ban", mode == 0);
            return true;
        }
    }
    PrevJoinTick_ = LastJoinTick_;
    LastJoinTick_ = d_.clock.tickCount();
    return false;
}

bool FloodGuard::MassLoadCheck() {
    bump(MassLoadCount_);
    if (MassLoadCount_ > 23 && !RejoinDrop_) {
        d_.console.AddChat(kRejoinDropOn, colors::Magenta);
        RejoinDrop_ = true;
        MassLoadCount_ = 30;
    }
    if (!d_.settings.MassLoadBan) return false;
    return MassLoadCount_ > 10 - floodMode();
}

bool FloodGuard::BotCheck(std::string_view name, int32_t ping, uint32_t flags) {
    if (!d_.settings.BotBan) return false;
    if (ping >= 1 && ping <= 2999) {
        if ((flags & kUdpPlug) == 0) return false;
        ProtectBan(name, "BotBan-LagPlug", true);
        return true;
    }
    ProtectBan(name, "BotBan-PingSpoof", true);
    return true;
}

void FloodGuard::FastJoinLeave(std::string_view name) {
    if (name.empty() || !equalsNoCase(name, LastJoiner_) || !within(LastJoinTick_, 300)) return;
    d_.console.AddChat(kFastJoinLeave, colors::White);
    if (floodMode() == 2 && d_.queue.sendCredit() < 350) {
        EfpFirst_ = true;
        d_.console.AddChat(kEfpArmed, colors::White);
    }
}

bool FloodGuard::floodFiltered(std::string_view name) const {
    const int32_t delay = d_.settings.FloodFilterDelay;
    return delay > 0 && !name.empty() && name == LastJoiner_ && within(LastJoinTick_, delay);
}

bool FloodGuard::rejoinFiltered(std::string_view name) const {
    const int32_t delay = d_.settings.FloodFilterDelay;
    if (delay <= 0 || RejoinCount_ < 2 || name.empty() || name != LastJoiner_) return false;
    if (!LastJoinTick_ || !PrevJoinTick_) return false;
    const int32_t apart = tickDiff(*LastJoinTick_, *PrevJoinTick_);
    return apart >= 0 && apart < delay && !d_.lists.IsOnSafelist(name);
}

void FloodGuard::FloodTick() {
    d_.queue.drainCredit(14 + 6 * floodMode());
    d_.queue.freeBlankHead();

    // No recorded join counts as long ago.
    if (!within(LastJoinTick_, 1001)) EfpFirst_ = false;
    if (!within(LastJoinTick_, 2001)) RejoinCount_ = 0;

    bump(HistoryTicks_);
    drop(MassLoadCount_);
    drop(RejoinCount_);
    SpamMeter_ = std::max(SpamMeter_ - 1, 0.0F);

    // Neither protection kept the roster view current while it was on.
    bool rebuild = false;
    if (MassLoadCount_ < 13 && RejoinDrop_) {
        d_.console.AddChat(kRejoinDropOff, colors::Magenta);
        RejoinDrop_ = false;
        rebuild = true;
    }
    if (SpamMeter_ <= 10 && SpamDrop_) {
        d_.console.AddChat(kSpamDropOff, colors::Magenta);
        SpamDrop_ = false;
        rebuild = true;
    }
    if (rebuild && d_.rebuildRosterView) d_.rebuildRosterView();

    if (HistoryTicks_ >= 8) {
        const auto oldest = std::find_if(TalkHistory_.rbegin(), TalkHistory_.rend(),
                                         [](const std::string& said) { return !said.empty(); });
        if (oldest != TalkHistory_.rend()) oldest->clear();
        HistoryTicks_ = 0;
    }
}

void FloodGuard::AddTimeban(std::string_view name, int32_t seconds) {
    std::string n = toLower(name);
    if (n.empty()) return;
    for (const Timeban& t : timebans_)
        if (t.name == n) return;  // a running timeban keeps its time
    const auto free =
        std::find_if(timebans_.begin(), timebans_.end(), [](const Timeban& t) { return t.name.empty(); });
    if (free != timebans_.end())
        *free = {std::move(n), seconds};
    else
        timebans_.push_back({std::move(n), seconds});
}

void FloodGuard::RemoveTimeban(std::string_view name) {
    const std::string n = toLower(name);
    if (n.empty()) return;
    for (Timeban& t : timebans_)
        if (t.name == n) t = {};
}

void FloodGuard::TimebanTick() {
    // The countdown runs first and the lines after it: a send may come back into the table.
    std::vector<std::string> expired;
    for (Timeban& t : timebans_) {
        if (t.name.empty()) continue;
        // Losing a second leaves 1 or less: written so that no count can underflow.
        if (t.seconds > 2) {
            --t.seconds;
            continue;
        }
        expired.push_back(std::move(t.name));
        t = {};
    }
    for (const std::string& name : expired) {
        d_.queue.QueueLine("/unban " + name, 3);
        d_.queue.QueueLine("/w " + name + " Your timeban has expired.", 1);
    }
}

}  // namespace quarvel
