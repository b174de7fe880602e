/*
 * Wraps one platform timer as the scTimer object: scripts read and set Interval and Enabled, and
 * slowDown lets its owner back off a failing handler.
 */
#include "scripting/script_timer.h"

#include "scripting/script_values.h"

namespace quarvel {

ScriptTimer::ScriptTimer(Timers& timers, std::function<void()> onTick)
    : timer_(timers.createTimer("timScript", std::move(onTick))) {
    timer_->setInterval(0);
    timer_->setEnabled(true);
}

std::vector<ScriptObject::Member> ScriptTimer::members() const {
    return {{"Interval", MemberKind::Property}, {"Enabled", MemberKind::Property}};
}

// scTimer has no methods, so every call fails with 438.
ScriptValue ScriptTimer::call(std::string_view, const std::vector<ScriptValue>&) {
    throw ScriptFailure{438, "Object doesn't support this property or method"};
}

ScriptValue ScriptTimer::get(std::string_view property) const {
    if (property == "Interval") return ScriptValue::of(int64_t{timer_->interval()});
    if (property == "Enabled") return ScriptValue::of(timer_->enabled());
    return {};
}

uint32_t ScriptTimer::slowDown() {
    const uint32_t interval = timer_->interval();
    if (interval == 0) return 0;
    // 20000 becomes 40000, while 30000 or more becomes kSlowest; testing against half the cap
    // first keeps interval * 2 from overflowing.
    const uint32_t slower = interval >= kSlowest / 2 ? kSlowest : interval * 2;
    timer_->setInterval(slower);
    return slower;
}

void ScriptTimer::set(std::string_view property, const ScriptValue& value) {
    if (property == "Interval") {
        const int32_t ms = toLong(value);
        // Negative intervals fail with 380, after toLong has already refused non-numbers and
        // values beyond 32 bits. Setting an unknown property is ignored.
        if (ms < 0) throw ScriptFailure{380, "Invalid property value"};
        timer_->setInterval(static_cast<uint32_t>(ms));
    } else if (property == "Enabled") {
        timer_->setEnabled(toBool(value));
    }
}

}  // namespace quarvel
