// Named periodic timers. A timer ticks every `interval` ms while enabled and its interval is above 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quarvel {

class Timer {
  public:
    virtual ~Timer() = default;  // destroying a timer unregisters it
    // Changing the interval of an enabled timer restarts its count.
    virtual void setInterval(uint32_t ms) = 0;
    [[nodiscard]] virtual uint32_t interval() const = 0;
    // Enabling a disabled timer starts its count; enabling an enabled one changes nothing.
    virtual void setEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool enabled() const = 0;
};

class Timers {
  public:
    virtual ~Timers() = default;
    // The new timer starts disabled. `onTick` runs on the event loop, never nested inside another tick.
    [[nodiscard]] virtual std::unique_ptr<Timer> createTimer(std::string name,
                                                             std::function<void()> onTick) = 0;
};

}  // namespace quarvel
