// Greetings for joining users and the idle message said at a fixed interval, both filled from templates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "channel/channel_state.h"
#include "channel/later_subsystems.h"
#include "channel/line_queue.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/ports/clock.h"
#include "core/settings.h"

namespace quarvel {

class Greeter {
  public:
    Greeter(BotSettings& settings, Settings& settingsFile, const ChatState& chat, const ChannelState& channel,
            const Clock& clock, LineQueue& queue, const RankGreetings& ranks, std::string versionText)
        : s_(settings),
          settingsFile_(settingsFile),
          chat_(chat),
          channel_(channel),
          clock_(clock),
          queue_(queue),
          ranks_(ranks),
          version_(std::move(versionText)) {}

    // "^B" bot name, "^U" user (only when one is given), "^P" ping, "^T" time, "^C" channel, "^G" product,
    // "^V" version; upper case exactly, each over the result of the one before. The result begins with "/"
    // only when the template does.
    [[nodiscard]] std::string FillTemplate(std::string_view text, std::optional<std::string_view> user,
                                           int32_t ping) const;
    void GreetUser(const std::string& name, int32_t ping, int access);
    // Every 30 seconds.
    void IdleTick();
    void SetIdleMessage(std::string_view text);
    void SetGreetMessage(std::string_view text);

    [[nodiscard]] int IdleCount() const { return idleCount_; }

  private:
    BotSettings& s_;
    Settings& settingsFile_;
    const ChatState& chat_;
    const ChannelState& channel_;
    const Clock& clock_;
    LineQueue& queue_;
    const RankGreetings& ranks_;
    std::string version_;
    int idleCount_ = 0;
};

}  // namespace quarvel
