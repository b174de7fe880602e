// Probe: options saved unchanged must rewrite the same values, for every value the setting can hold.
#include <gtest/gtest.h>

#include "console_harness.h"
#include "core/options_form.h"

namespace quarvel::test {
namespace {

TEST(OptionsProbe, EveryIdleTimeSurvivesAnUnchangedSave) {
    ConsoleHarness h;
    for (const int32_t ms : {1, 2, 5, 6, 7, 90000, 100000, 2147483647, -1}) {
        BotSettings s;
        s.IdleTime = ms;
        const OptionsFields shown = optionsFieldsFrom(s);
        readOptionsFields(shown, s, h.console);
        EXPECT_EQ(s.IdleTime, ms) << "IdleTime " << ms << " shown as '" << shown.IdleTime << "'";
    }
}

}  // namespace
}  // namespace quarvel::test
