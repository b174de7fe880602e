// The Clock port on the system clocks.
#pragma once

#include "core/ports/clock.h"

namespace quarvel {

class QtClock : public Clock {
  public:
    // Milliseconds of the monotonic clock, cut to 32 bits so it wraps like the Windows tick count.
    [[nodiscard]] uint32_t tickCount() const override;
    [[nodiscard]] LocalTime localTime() const override;
    // Since boot, suspended time included, as the system's own uptime counts it.
    [[nodiscard]] uint64_t systemUptimeMs() const override;
};

}  // namespace quarvel
