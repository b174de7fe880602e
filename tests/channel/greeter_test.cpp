/*
 * Tests the greeter, which fills ^ codes in templates, sends greetings, paces idle messages by
 * tick, and writes changed messages to settings.ini. GreeterHarness wires a Greeter to a real
 * Settings over the harness folder and ini files, plus a recording queue, a one-entry rank table
 * and a fixed version string. Each test inspects only what reached the queue or the ini file.
 */
#include "channel/greeter.h"

#include <gtest/gtest.h>

#include "channel_harness.h"

namespace quarvel::test {
namespace {

// Gives a rank greeting only for "Chief". Every other name yields nullopt, so the plain greet
// message is used.
struct RankTable : RankGreetings {
    std::optional<std::string> rankGreeting(const std::string& name) const override {
        if (name == "Chief") return std::string("All hail ^U!");
        return std::nullopt;
    }
};

// Members are initialised in declaration order. So ini exists before settingsFile, and every
// reference the greeter takes exists before greeter is built.
struct GreeterHarness : ConsoleHarness {
    IniFiles ini{folder};
    Settings settingsFile{settings, folder, ini, console, desktop};
    ChatState chat;
    ChannelState channel;
    RecordingQueue queue;
    RankTable ranks;
    Greeter greeter{settings, settingsFile, chat, channel, clock, queue, ranks, "v1.9.0"};
    // The bot name, channel and product are seeded so that ^B, ^C and ^G have known values.
    GreeterHarness() {
        chat.BotName = "QuarvelBot";
        chat.CurrentChannel = "Op Test";
        channel.Product = "PX3W";
    }
};

TEST(Greeter, FillTemplate) {
    GreeterHarness h;
    struct Case {
        const char* text;
        std::optional<std::string_view> user;
        const char* filled;
    };
    // With no user, ^U is left as it is. The lower-case ^b is not a code. ^T gives the clock's
    // time of day, ^G the product, and ^V the version passed in.
    const Case cases[] = {
        {"Welcome ^U (^P ms) to ^C!", "Bob", "Welcome Bob (120 ms) to Op Test!"},
        {"^U was here", std::nullopt, "^U was here"},
        {"^b^B^B", "Bob", "^bQuarvelBotQuarvelBot"},
        {"^T ^G ^V", "Bob", "14:03:22 PX3W v1.9.0"},
        {"", "Bob", ""},
        {"^U", "^B", "^B"},  // each code over the result of the ones before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 120 is the value ^P prints.
        EXPECT_EQ(h.greeter.FillTemplate(c.text, c.user, 120), c.filled);
    }
}

// A greeting is sent only with GreetOn set, CommandMode not 0 and FloodMode 0. With RanksFile on
// and access above 0, a rank greeting replaces GreetMsg even when GreetMsg is empty. With access 0
// it falls back to GreetMsg.
TEST(Greeter, GreetsOnlyWhenOnAndNotFlooded) {
    struct Case {
        const char* name;
        std::function<void(GreeterHarness&)> setUp;
        std::string user;
        int access;
        std::vector<QueuedLine> queued;
    };
    const Case cases[] = {
        {"greet message", [](GreeterHarness&) {}, "Bob", 0, {{"Hi Bob", 1}}},
        {"greets off", [](GreeterHarness& h) { h.settings.GreetOn = false; }, "Bob", 0, {}},
        {"command mode 0", [](GreeterHarness& h) { h.settings.CommandMode = 0; }, "Bob", 0, {}},
        {"flood mode 1", [](GreeterHarness& h) { h.chat.FloodMode = 1; }, "Bob", 0, {}},
        {"rank greeting instead",
         [](GreeterHarness& h) { h.settings.RanksFile = true; },
         "Chief",
         60,
         {{"All hail Chief!", 1}}},
        {"rank greeting with no greet message",
         [](GreeterHarness& h) {
             h.settings.RanksFile = true;
             h.settings.GreetMsg.clear();
         },
         "Chief",
         60,
         {{"All hail Chief!", 1}}},
        {"no rank greeting without access",
         [](GreeterHarness& h) { h.settings.RanksFile = true; },
         "Chief",
         0,
         {{"Hi Chief", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GreeterHarness h;
        h.settings.GreetMsg = "Hi ^U";
        c.setUp(h);
        h.greeter.GreetUser(c.user, 10, c.access);
        EXPECT_EQ(h.queue.lines, c.queued);
    }
}

TEST(Greeter, IdleEveryWholeNumberOfTicks) {
    struct Case {
        int32_t idleTime;
        std::vector<int> sentAtTicks;
    };
    const Case cases[] = {
        {60000, {2, 4, 6}}, {45000, {2, 4, 6}}, {10000, {1, 2, 3, 4, 5, 6}}, {90000, {3, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idleTime);
        GreeterHarness h;
        h.settings.IdleOn = true;
        h.settings.IdleMsg = "Visit ^C";
        h.settings.IdleTime = c.idleTime;
        std::vector<int> sent;
        for (int tick = 1; tick <= 6; ++tick) {
            const size_t before = h.queue.lines.size();
            h.greeter.IdleTick();
            if (h.queue.lines.size() > before) sent.push_back(tick);
        }
        EXPECT_EQ(sent, c.sentAtTicks);
        EXPECT_EQ(h.queue.lines.front(), (QueuedLine{"Visit Op Test", 1}));
    }
}

TEST(Greeter, IdlePausesDuringAFloodWithoutCounting) {
    GreeterHarness h;
    h.settings.IdleOn = true;
    h.settings.IdleMsg = "idle";
    h.settings.IdleTime = 60000;
    h.greeter.IdleTick();
    h.chat.FloodMode = 1;
    h.greeter.IdleTick();
    h.greeter.IdleTick();
    // The tick before the flood counted once, and the two ticks during FloodMode 1 added nothing.
    // So the first tick after the flood reaches the period of two and sends.
    EXPECT_EQ(h.greeter.IdleCount(), 1);
    EXPECT_TRUE(h.queue.lines.empty());
    h.chat.FloodMode = 0;
    h.greeter.IdleTick();
    EXPECT_EQ(h.queue.lines.size(), 1u);
}

// Each setter updates the in-memory settings and writes to settings.ini under GreetIdle at once,
// with no separate save.
TEST(Greeter, SettersStoreAndWriteAtOnce) {
    GreeterHarness h;
    h.greeter.SetGreetMessage("Hello ^U");
    h.greeter.SetIdleMessage("Idle text");
    EXPECT_EQ(h.settings.GreetMsg, "Hello ^U");
    EXPECT_EQ(h.ini.ReadIniValue("GreetIdle", "GreetMsg", "settings.ini"), "Hello ^U");
    EXPECT_EQ(h.ini.ReadIniValue("GreetIdle", "IdleMsg", "settings.ini"), "Idle text");
}

}  // namespace
}  // namespace quarvel::test
