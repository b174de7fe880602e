// "scTimer": the scripts' timer. Enabled with interval 0 at start, so it ticks only once a script gives it
// an interval; it keeps its settings across script loads. Interval 0 means stopped.
#pragma once

#include <functional>
#include <memory>

#include "core/ports/script_engine.h"
#include "core/ports/timers.h"

namespace quarvel {

class ScriptTimer final : public ScriptObject {
  public:
    ScriptTimer(Timers& timers, std::function<void()> onTick);

    [[nodiscard]] std::vector<Member> members() const override;
    ScriptValue call(std::string_view method, const std::vector<ScriptValue>& args) override;
    [[nodiscard]] ScriptValue get(std::string_view property) const override;
    void set(std::string_view property, const ScriptValue& value) override;

    void stop() { timer_->setEnabled(false); }
    // Doubles the interval, up to kSlowest; the new interval.
    uint32_t slowDown();
    static constexpr uint32_t kSlowest = 60000;

  private:
    std::unique_ptr<Timer> timer_;
};

}  // namespace quarvel
