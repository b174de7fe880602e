#include "moderation/channel_password.h"

#include <algorithm>

#include "core/text.h"

namespace quarvel {

namespace {

constexpr std::string_view kAskForPass = " Whisper pass to gain access to channel";

template <typename Names>
bool contains(const Names& names, std::string_view n) {
    return std::find(names.begin(), names.end(), n) != names.end();
}

}  // namespace

PasswordGuard::PasswordGuard(const BotSettings& settings, LineQueue& queue, FloodGuard& flood)
    : settings_(settings), queue_(queue), flood_(flood) {}

bool PasswordGuard::CheckChannelPass(std::string_view name) {
    std::string n = toLower(name);
    if (n.empty() || PassMode_ == 0 || PassMode_ > 3 || contains(PassAuthorized_, n)) return false;
    if (PassMode_ == 1) {
        // A user already counting down keeps his time.
        const bool waiting = std::any_of(PassWaiting_.begin(), PassWaiting_.end(),
                                         [&](const PassWaitingEntry& e) { return e.name == n; });
        if (!waiting) {
            const auto free = std::find_if(PassWaiting_.begin(), PassWaiting_.end(),
                                           [](const PassWaitingEntry& e) { return e.name.empty(); });
            if (free != PassWaiting_.end())
                *free = {n, settings_.PassDelay};
            else
                PassWaiting_.push_back({n, settings_.PassDelay});
        }
        queue_.QueueLine("/w " + n + std::string(kAskForPass), 1);
        return false;
    }
    flood_.ProtectBan(n, "Password Protection", true);
    // He is asked even when the ban could not go out.
    queue_.QueueLine("/w " + n + std::string(kAskForPass), 1);
    rememberBan(std::move(n));
    return true;
}

void PasswordGuard::PassWhisper(const std::string& text, const std::string& name) {
    // An empty password would let every empty whisper in.
    if (settings_.Password.empty() || text != settings_.Password) return;
    AuthorizeUser(name);
    if (PassMode_ == 3) openFor(settings_.PassDelay);
}

void PasswordGuard::AuthorizeUser(std::string_view name) {
    std::string n = toLower(name);
    if (n.empty() || contains(PassAuthorized_, n)) return;
    freeWaiting(n);
    // Only the last few bans of the protection are remembered, so only those are lifted.
    if (contains(PassBanHistory_, n)) queue_.QueueLine("/unban " + n, 3);
    PassAuthorized_.push_back(std::move(n));
}

void PasswordGuard::PassLeave(const std::string& name) { freeWaiting(toLower(name)); }

void PasswordGuard::PassTick() {
    if (PassMode_ == 1) {
        // The countdown runs first and the bans after it: a ban may bring a join back at once, which
        // changes the waiting list.
        std::vector<std::string> expired;
        for (PassWaitingEntry& e : PassWaiting_) {
            if (e.name.empty()) continue;
            // Losing a second leaves 1 or less: written so that no count can underflow.
            if (e.seconds > 2) {
                --e.seconds;
                continue;
            }
            expired.push_back(std::move(e.name));
            e = {};
        }
        for (std::string& n : expired) {
            flood_.ProtectBan(n, "Pass Limit Exceeded", true);
            rememberBan(std::move(n));
        }
    }
    if (OpenCountdown_ != 0 && --OpenCountdown_ == 0) {
        queue_.QueueLine("/clan private", 4);
        queue_.QueueLine("Channel closed again", 1);
    }
}

void PasswordGuard::setPassMode(uint8_t mode) {
    if (mode > 3 || mode == PassMode_) return;
    if (mode == 3) {
        queue_.QueueLine("/clan private", 3);
    } else if (PassMode_ == 3 && mode == 0) {
        queue_.QueueLine("/clan public", 3);
        // The channel is public for good now; a running countdown must not close it again.
        OpenCountdown_ = 0;
    }
    PassMode_ = mode;
}

void PasswordGuard::openChannel(uint8_t seconds) { openFor(seconds); }

void PasswordGuard::openFor(uint8_t seconds) {
    queue_.QueueLine("/clan public", 3);
    // Never open without a countdown: with 0 the channel would stay public for good.
    OpenCountdown_ = std::max<uint8_t>(seconds, 1);
}

void PasswordGuard::freeWaiting(std::string_view n) {
    if (n.empty()) return;
    for (PassWaitingEntry& e : PassWaiting_)
        if (e.name == n) e = {};
}

void PasswordGuard::rememberBan(std::string n) {
    std::move_backward(PassBanHistory_.begin(), PassBanHistory_.end() - 1, PassBanHistory_.end());
    PassBanHistory_[0] = std::move(n);
}

}  // namespace quarvel
