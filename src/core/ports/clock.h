// Time as the bot sees it: a 32-bit millisecond tick count and the local wall-clock time.
#pragma once

#include <cstdint>

namespace quarvel {

struct LocalTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since some start; wraps after 49.7 days. Compare differences only (see tickDiff).
    [[nodiscard]] virtual uint32_t tickCount() const = 0;
    [[nodiscard]] virtual LocalTime localTime() const = 0;
    // Milliseconds since the system started, on a 64-bit count that does not wrap.
    [[nodiscard]] virtual uint64_t systemUptimeMs() const = 0;
};

// Signed distance from `then` to `now`, correct across the 32-bit wrap.
[[nodiscard]] inline int32_t tickDiff(uint32_t now, uint32_t then) {
    return static_cast<int32_t>(now - then);
}

}  // namespace quarvel
