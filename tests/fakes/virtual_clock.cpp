#include "fakes/virtual_clock.h"

#include <algorithm>
#include <chrono>

namespace quarvel::test {

struct VirtualClock::Entry {
    std::string name;
    std::function<void()> onTick;
    uint32_t interval = 0;
    bool enabled = false;
    uint64_t due = 0;
    uint64_t order = 0;
};

class VirtualTimer : public Timer {
  public:
    VirtualTimer(VirtualClock& clock, VirtualClock::Entry* entry) : clock_(clock), entry_(entry) {}
    ~VirtualTimer() override {
        auto& v = clock_.entries_;
        v.erase(std::remove_if(v.begin(), v.end(), [this](const auto& e) { return e.get() == entry_; }),
                v.end());
    }
    void setInterval(uint32_t ms) override {
        entry_->interval = ms;
        entry_->due = clock_.now_ + ms;
    }
    uint32_t interval() const override { return entry_->interval; }
    void setEnabled(bool enabled) override {
        if (enabled && !entry_->enabled) entry_->due = clock_.now_ + entry_->interval;
        entry_->enabled = enabled;
    }
    bool enabled() const override { return entry_->enabled; }

  private:
    VirtualClock& clock_;
    VirtualClock::Entry* entry_;
};

VirtualClock::VirtualClock() { base_ = LocalTime{2026, 12, 11, 14, 3, 22, 45}; }

VirtualClock::~VirtualClock() = default;

uint32_t VirtualClock::tickCount() const { return static_cast<uint32_t>(tickBase_ + now_); }

void VirtualClock::setTick(uint32_t tick) { tickBase_ = static_cast<uint32_t>(tick - now_); }

void VirtualClock::setLocalTime(const LocalTime& at) {
    base_ = at;
    now_ = 0;
    for (auto& e : entries_) e->due = e->interval;
}

LocalTime VirtualClock::localTime() const {
    using namespace std::chrono;
    const auto day = sys_days{year{base_.year} / month{static_cast<unsigned>(base_.month)} /
                              std::chrono::day{static_cast<unsigned>(base_.day)}};
    const auto t = day + hours{base_.hour} + minutes{base_.minute} + seconds{base_.second} +
                   milliseconds{base_.millisecond} + milliseconds{static_cast<int64_t>(now_)};
    const auto dp = floor<days>(t);
    const year_month_day ymd{dp};
    const hh_mm_ss hms{t - dp};
    LocalTime out;
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.hour = static_cast<int>(hms.hours().count());
    out.minute = static_cast<int>(hms.minutes().count());
    out.second = static_cast<int>(hms.seconds().count());
    out.millisecond = static_cast<int>(hms.subseconds().count());
    return out;
}

std::unique_ptr<Timer> VirtualClock::createTimer(std::string name, std::function<void()> onTick) {
    entries_.push_back(
        std::make_unique<Entry>(Entry{std::move(name), std::move(onTick), 0, false, 0, nextOrder_++}));
    return std::make_unique<VirtualTimer>(*this, entries_.back().get());
}

void VirtualClock::advance(uint64_t ms) {
    const uint64_t target = now_ + ms;
    for (;;) {
        Entry* next = nullptr;
        for (auto& owned : entries_) {
            Entry* e = owned.get();
            if (!e->enabled || e->interval == 0 || e->due > target) continue;
            if (!next || e->due < next->due || (e->due == next->due && e->order < next->order)) next = e;
        }
        if (!next) break;
        now_ = next->due;
        next->due = now_ + next->interval;
        fired_.push_back(next->name);
        auto tick = next->onTick;  // the callback may destroy the timer
        tick();
    }
    now_ = target;
}

bool VirtualClock::isEnabled(const std::string& name) const {
    for (const auto& e : entries_)
        if (e->name == name) return e->enabled;
    return false;
}

uint32_t VirtualClock::intervalOf(const std::string& name) const {
    for (const auto& e : entries_)
        if (e->name == name) return e->interval;
    return 0;
}

}  // namespace quarvel::test
