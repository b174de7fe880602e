#include "moderation/channel_password.h"

#include <gtest/gtest.h>

#include <functional>

#include "moderation_fakes.h"

namespace quarvel::test {
namespace {

Queued ask(const std::string& n) { return {"/w " + n + " Whisper pass to gain access to channel", 1}; }

struct PasswordHarness : FloodHarness {
    PasswordGuard pass{settings, queue, guard};

    explicit PasswordHarness(uint8_t mode) {
        pass.setPassMode(mode);
        queue.clear();
    }
    // Whole seconds of the second timer: flood housekeeping first, then the password countdowns.
    void seconds(int n) {
        for (int i = 0; i < n; ++i) {
            guard.FloodTick();
            pass.PassTick();
        }
    }
};

TEST(ChannelPassword, Mode1CountdownEndsInABan14TicksAfterTheJoin) {
    PasswordHarness h(1);
    EXPECT_FALSE(h.pass.CheckChannelPass("Bob"));
    EXPECT_EQ(h.queue.lines, std::vector<Queued>{ask("bob")});
    EXPECT_EQ(h.pass.PassWaiting(), (std::vector<PassWaitingEntry>{{"bob", 15}}));
    h.seconds(5);
    EXPECT_FALSE(h.pass.CheckChannelPass("BOB"));  // joining again keeps his time
    EXPECT_EQ(h.pass.PassWaiting(), (std::vector<PassWaitingEntry>{{"bob", 10}}));

    h.seconds(8);
    EXPECT_TRUE(h.queue.allBans().empty());
    h.seconds(1);
    EXPECT_EQ(h.queue.bans, std::vector<std::string>{"/ban bob Pass Limit Exceeded"});
    EXPECT_EQ(h.pass.PassBanHistory()[0], "bob");
    EXPECT_EQ(h.pass.PassWaiting(), (std::vector<PassWaitingEntry>{{}}));

    // The freed entry is taken by the next one asked.
    EXPECT_FALSE(h.pass.CheckChannelPass("Ann"));
    EXPECT_EQ(h.pass.PassWaiting(), (std::vector<PassWaitingEntry>{{"ann", 15}}));
}

TEST(ChannelPassword, Mode1SparedByTheExactPasswordOrLeaving) {
    struct Case {
        const char* name;
        std::function<void(PasswordGuard&)> act;
        bool banned;
        std::vector<std::string> authorized;
    };
    const Case cases[] = {
        {"password on the last second",
         [](PasswordGuard& p) { p.PassWhisper("tulip", "Bob"); },
         false,
         {"bob"}},
        {"password in another case", [](PasswordGuard& p) { p.PassWhisper("Tulip", "Bob"); }, true, {}},
        {"password with a blank", [](PasswordGuard& p) { p.PassWhisper("tulip ", "Bob"); }, true, {}},
        {"left", [](PasswordGuard& p) { p.PassLeave("BOB"); }, false, {}},
        {"someone else left", [](PasswordGuard& p) { p.PassLeave("Ann"); }, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasswordHarness h(1);
        (void)h.pass.CheckChannelPass("Bob");
        h.seconds(13);
        c.act(h.pass);
        h.seconds(1);
        EXPECT_EQ(h.queue.bans, c.banned ? std::vector<std::string>{"/ban bob Pass Limit Exceeded"}
                                         : std::vector<std::string>{});
        EXPECT_EQ(h.pass.PassAuthorized(), c.authorized);
    }
}

TEST(ChannelPassword, Mode2BansAtOnceAndThePasswordLiftsTheBan) {
    PasswordHarness h(2);
    EXPECT_TRUE(h.pass.CheckChannelPass("Bob"));
    EXPECT_EQ(h.queue.bans, std::vector<std::string>{"/ban bob Password Protection"});
    EXPECT_EQ(h.queue.lines, std::vector<Queued>{ask("bob")});
    h.queue.clear();

    h.pass.PassWhisper("tulip", "Bob");
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/unban bob", 3}}));
    h.queue.clear();
    h.pass.PassWhisper("tulip", "Bob");  // once only
    EXPECT_FALSE(h.pass.CheckChannelPass("BOB"));
    EXPECT_TRUE(h.queue.lines.empty());
    EXPECT_TRUE(h.queue.allBans().empty());
}

TEST(ChannelPassword, AskedEvenWithoutOps) {
    PasswordHarness h(2);
    h.chat.HaveOps = false;
    EXPECT_TRUE(h.pass.CheckChannelPass("Bob"));
    EXPECT_TRUE(h.queue.allBans().empty());
    EXPECT_EQ(h.queue.lines, std::vector<Queued>{ask("bob")});
}

TEST(ChannelPassword, OnlyTheLastFiveBansAreLifted) {
    PasswordHarness h(2);
    for (const char* n : {"u1", "u2", "u3", "u4", "u5", "u6"}) (void)h.pass.CheckChannelPass(n);
    EXPECT_EQ(h.pass.PassBanHistory(), (std::array<std::string, 5>{"u6", "u5", "u4", "u3", "u2"}));
    h.queue.clear();
    h.pass.PassWhisper("tulip", "u1");
    h.pass.PassWhisper("tulip", "U2");
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/unban u2", 3}}));
    EXPECT_EQ(h.pass.PassAuthorized(), (std::vector<std::string>{"u1", "u2"}));
}

TEST(ChannelPassword, Mode3OpensTheClanChannelForPassDelaySeconds) {
    PasswordHarness h(0);
    h.pass.setPassMode(3);
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/clan private", 3}}));
    h.queue.clear();

    h.pass.PassWhisper("tulip", "Bob");
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/clan public", 3}}));
    EXPECT_EQ(h.pass.OpenCountdown(), 15);
    EXPECT_FALSE(h.pass.CheckChannelPass("Bob"));
    EXPECT_TRUE(h.pass.CheckChannelPass("Ann"));  // got in while it was open
    EXPECT_EQ(h.queue.bans, std::vector<std::string>{"/ban ann Password Protection"});
    h.queue.clear();

    h.seconds(14);
    EXPECT_TRUE(h.queue.lines.empty());
    h.seconds(1);
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/clan private", 4}, {"Channel closed again", 1}}));
    h.seconds(5);
    EXPECT_EQ(h.queue.lines.size(), 2U);
}

TEST(ChannelPassword, Mode0AsksNobodyButThePasswordStillAuthorises) {
    PasswordHarness h(0);
    EXPECT_FALSE(h.pass.CheckChannelPass("Bob"));
    h.pass.PassWhisper("tulip", "Bob");
    EXPECT_TRUE(h.queue.lines.empty());
    EXPECT_EQ(h.pass.OpenCountdown(), 0);
    h.pass.setPassMode(2);
    EXPECT_FALSE(h.pass.CheckChannelPass("Bob"));
    EXPECT_TRUE(h.queue.allBans().empty());
}

TEST(ChannelPassword, EmptyPasswordLetsNobodyIn) {
    PasswordHarness h(2);
    h.settings.Password.clear();
    h.pass.PassWhisper("", "Bob");
    EXPECT_TRUE(h.pass.PassAuthorized().empty());
}

TEST(ChannelPassword, ModeChangesAndOpeningByCommand) {
    struct Case {
        const char* name;
        std::function<void(PasswordGuard&)> act;
        std::vector<Queued> queued;
        uint8_t countdown;
    };
    const Case cases[] = {
        {"3 to 0: public, no closing later",
         [](PasswordGuard& p) {
             p.setPassMode(3);
             p.openChannel(30);
             p.setPassMode(0);
         },
         {{"/clan private", 3}, {"/clan public", 3}, {"/clan public", 3}},
         0},
        {"3 to 1: stays private",
         [](PasswordGuard& p) {
             p.setPassMode(3);
             p.setPassMode(1);
         },
         {{"/clan private", 3}},
         0},
        {"3 again: nothing new",
         [](PasswordGuard& p) {
             p.setPassMode(3);
             p.setPassMode(3);
         },
         {{"/clan private", 3}},
         0},
        {"unknown mode refused", [](PasswordGuard& p) { p.setPassMode(4); }, {}, 0},
        {"open for 30 s", [](PasswordGuard& p) { p.openChannel(30); }, {{"/clan public", 3}}, 30},
        {"open for 0 s still closes", [](PasswordGuard& p) { p.openChannel(0); }, {{"/clan public", 3}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasswordHarness h(0);
        c.act(h.pass);
        EXPECT_EQ(h.queue.lines, c.queued);
        EXPECT_EQ(h.pass.OpenCountdown(), c.countdown);
        EXPECT_TRUE(h.pass.PassAuthorized().empty());
    }
}

}  // namespace
}  // namespace quarvel::test
