// A clock and timer set that only move when the test says so. advance() fires due timers in time order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ports/clock.h"
#include "core/ports/timers.h"

namespace quarvel::test {

class VirtualClock : public Clock, public Timers {
  public:
    // Local time 2026-12-11 14:03:22.045 at tick 0 unless set otherwise.
    VirtualClock();
    ~VirtualClock() override;

    uint32_t tickCount() const override;
    LocalTime localTime() const override;
    // 0 at tick 0 unless set otherwise; moves with the clock.
    uint64_t systemUptimeMs() const override { return uptimeBase_ + now_; }
    std::unique_ptr<Timer> createTimer(std::string name, std::function<void()> onTick) override;

    void setLocalTime(const LocalTime& at);
    void setTick(uint32_t tick);
    void setSystemUptime(uint64_t ms) { uptimeBase_ = ms - now_; }
    // Moves time forward by ms, firing every timer that falls due, earliest first (creation order on ties).
    void advance(uint64_t ms);
    // Names of the timers fired so far, in order.
    const std::vector<std::string>& fired() const { return fired_; }
    // Forgets them, for runs so long the record would grow without end.
    void clearFired() { fired_.clear(); }
    bool isEnabled(const std::string& name) const;
    uint32_t intervalOf(const std::string& name) const;

    struct Entry;

  private:
    friend class VirtualTimer;
    uint64_t now_ = 0;
    uint32_t tickBase_ = 0;
    uint64_t uptimeBase_ = 0;
    LocalTime base_;
    uint64_t nextOrder_ = 0;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::string> fired_;
};

}  // namespace quarvel::test
