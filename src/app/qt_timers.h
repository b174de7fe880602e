// The Timers port on QTimer: one precise QTimer per Timer, running only while enabled with an interval.
#pragma once

#include "core/ports/timers.h"

namespace quarvel {

class QtTimers : public Timers {
  public:
    [[nodiscard]] std::unique_ptr<Timer> createTimer(std::string name, std::function<void()> onTick) override;
};

}  // namespace quarvel
