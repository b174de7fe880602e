// The work the main window's timers carry: once a second, once a minute and every 30 seconds.
// Subsystems register their duties here; the autosave cycle runs on the minute.
#pragma once

#include <functional>
#include <vector>

#include "core/bot_settings.h"

namespace quarvel {

using Duty = std::function<void()>;

// Savers the six-minute cycle calls, one per minute; unset ones are skipped.
struct AutosaveSavers {
    Duty saveUsers;
    Duty saveShitlistAndTagbans;
    Duty saveSafelist;
    Duty saveLastSeen;
    Duty chargeQueueCredit;  // the cycle counts as a 10-character line against the send credit
};

// Minutes 3, 4 and 5 save users, shitlist with tagbans and safelist; minute 6 the last-seen list, then again.
class AutosaveCycle {
  public:
    void advance(const BotSettings& settings, const AutosaveSavers& savers);
    [[nodiscard]] int counter() const { return counter_; }

  private:
    int counter_ = 0;
};

struct PeriodicDuties {
    std::vector<Duty> everySecond;  // flood housekeeping, password countdowns, timed bans, in this order
    std::vector<Duty> everyMinute;  // after the keep-alive and the autosave step
    std::vector<Duty> idleCheck;    // every 30 seconds
    // Start-up, reload: users, safelist, shitlist and tagbans, last-seen list, scripts, in this order.
    std::vector<Duty> loadStoredFiles;
};

inline void run(const Duty& duty) {
    if (duty) duty();
}

inline void runAll(const std::vector<Duty>& duties) {
    for (const Duty& d : duties) run(d);
}

}  // namespace quarvel
