// The channel password: users who do not know it are asked for it and banned after a countdown (mode 1),
// banned at once (mode 2), or kept out of the private clan channel (mode 3).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "channel/later_subsystems.h"
#include "channel/line_queue.h"
#include "core/bot_settings.h"
#include "moderation/flood_guard.h"

namespace quarvel {

struct PassWaitingEntry {
    std::string name;  // lower case; empty: a free entry
    int32_t seconds = 0;
    bool operator==(const PassWaitingEntry&) const = default;
};

class PasswordGuard final : public ChannelPassword {
  public:
    PasswordGuard(const BotSettings& settings, LineQueue& queue, FloodGuard& flood);

    // The join screening: true when the user was banned.
    bool CheckChannelPass(std::string_view name);
    void PassWhisper(const std::string& text, const std::string& name) override;
    void AuthorizeUser(std::string_view name);
    void PassLeave(const std::string& name) override;
    // Once a second, after the flood tick.
    void PassTick();

    [[nodiscard]] uint8_t PassMode() const { return PassMode_; }
    // Entering mode 3 makes the clan channel private; leaving it for 0 makes it public again.
    void setPassMode(uint8_t mode);
    // Opens the clan channel for `seconds` without authorising anyone.
    void openChannel(uint8_t seconds);
    // Forgets every authorisation.
    void resetAuthorized() { PassAuthorized_.clear(); }

    [[nodiscard]] const std::vector<std::string>& PassAuthorized() const { return PassAuthorized_; }
    [[nodiscard]] const std::vector<PassWaitingEntry>& PassWaiting() const { return PassWaiting_; }
    [[nodiscard]] const std::array<std::string, 5>& PassBanHistory() const { return PassBanHistory_; }
    [[nodiscard]] uint8_t OpenCountdown() const { return OpenCountdown_; }

  private:
    // Makes the clan channel public and starts the countdown that closes it again.
    void openFor(uint8_t seconds);
    void freeWaiting(std::string_view lowerName);
    // Puts a name banned by the protection at the top of the ban history.
    void rememberBan(std::string lowerName);

    const BotSettings& settings_;
    LineQueue& queue_;
    FloodGuard& flood_;
    uint8_t PassMode_ = 0;
    std::vector<PassWaitingEntry> PassWaiting_;
    std::vector<std::string> PassAuthorized_;
    std::array<std::string, 5> PassBanHistory_{};
    uint8_t OpenCountdown_ = 0;
};

}  // namespace quarvel
