#include "core/secrets.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(HideSecrets, EverySecretStandingWholeIsHidden) {
    BotSettings settings;
    settings.Password = "pw";
    BotConfig config;
    config.password = "pw2";
    config.cdkey = "1234-5678";
    config.expkey = "";
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Current Password: [pw]", "Current Password: [********]"},
        {"pw pw2 1234-5678", "******** ******** ********"},
        // Inside a longer word it is no secret of ours: "pwned" stays, "pw2" is not read as "pw" + "2".
        {"pwned, xpw, pw2x", "pwned, xpw, pw2x"},
        {"key:1234-5678.", "key:********."},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(hideSecrets(c.text, settings, config), c.shown) << c.text;
}

}  // namespace
}  // namespace quarvel
