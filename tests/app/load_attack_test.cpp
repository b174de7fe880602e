// A load-bot attack on a bot with operator status, through the whole bot on the virtual clock: 40 names
// join, talk and leave at 50 joins a second for 10 seconds while two friends on the safelist come and go.
// The bot must ban the attackers, spare the friends, never send faster than its pacing (and the server's
// quota, when the profile names one) allows, and hold no more memory after a second attack than after
// the first.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/bot.h"
#include "bnet/packet_writer.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_host_lookup.h"
#include "fakes/fake_transport.h"
#include "fakes/no_script_engine.h"
#include "fakes/server_quota.h"
#include "fakes/silent_sinks.h"
#include "fakes/temp_folder.h"
#include "fakes/virtual_clock.h"

namespace quarvel::test {
namespace {

constexpr const char* kBotName = "QuarvelBot";
constexpr int kAttackers = 40;
constexpr uint32_t kJoinEveryMs = 20;  // 50 a second
constexpr uint32_t kAttackMs = 10000;
constexpr int32_t kCreditLimit = 600;
constexpr int32_t kMsPerUnit = 14;

std::string chatEvent(ChatEventId id, uint32_t flags, uint32_t ping, std::string_view name,
                      std::string_view text) {
    PacketWriter p;
    p.dword(static_cast<uint32_t>(id)).dword(flags).dword(ping).dword(0).dword(0).dword(0);
    p.ntString(name).ntString(text);
    return *bncsFrame(0x0F, p.body());
}

using NoConsole = test::SilentConsole;
using NoUserList = test::SilentUserList;

struct Sent {
    uint32_t at;
    std::string line;
};

struct AttackedBot {
    TempFolder dir;
    VirtualClock clock;
    NoConsole console;
    NoUserList roster;
    FakeDesktop desktop;
    FakeHttp http;
    FakeTransport bnet, bnls;
    FakeHostLookup hostLookup;
    NoScriptEngine scripts;
    std::ostringstream errors;
    Bot bot{BotPorts{clock, clock, console, desktop, http, bnet, bnls, hostLookup, roster, errors, scripts},
            dir.path()};
    std::vector<Sent> lines;  // the chat lines sent, with their tick
    size_t framesRead = 0;

    explicit AttackedBot(const std::string& quotaKeys) {
        dir.write("settings.ini", "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\n");
        dir.write("profiles/Main.ini",
                  "[Config]\r\nusername=QuarvelBot\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=RATS\r\n"
                  "server=10.0.0.1\r\nhome=Op QuarvelBot\r\nusebnls=False\r\n" +
                      quotaKeys);
        dir.write("safelist.txt", "Friend1\r\nFriend2\r\n");
        for (const char* file : {"star/starcraft.exe", "star/storm.dll", "star/battle.snp"})
            dir.write(file, "x");
        bot.Load();
        bot.onMainWindowShown();
        bot.mnuConnect();
        bnet.injectConnected();
        PacketWriter enter;
        enter.ntString(kBotName).ntString("RATS").ntString(kBotName);
        bnet.injectData(*bncsFrame(0x0A, enter.body()));
        inject(chatEvent(ChatEventId::ChannelEntered, 0, 0, kBotName, "Op QuarvelBot"));
        inject(chatEvent(ChatEventId::UserInChannel, 0x02, 10, kBotName, "RATS 0 0 0 0 0 0 0 0 RATS"));
        clock.advance(2000);  // the credit of entering chat drains
        collect();
    }
    void inject(const std::string& bytes) { bnet.injectData(bytes); }
    // Takes the chat lines (0x0E) the bot wrote since the last look.
    void collect() {
        const auto& sent = bnet.sent();
        for (; framesRead < sent.size(); ++framesRead) {
            const std::string& f = sent[framesRead];
            if (f.size() > 4 && static_cast<uint8_t>(f[1]) == 0x0E)
                lines.push_back({clock.tickCount(), f.substr(4, f.size() - 5)});
        }
    }
    // One attack of `ms`: every 20 ms one of the 40 attackers joins, says a line 5 ms later and leaves 5 ms
    // after that; every 500 ms a friend does the same.
    void attack(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += kJoinEveryMs) {
            const int i = static_cast<int>(t / kJoinEveryMs);
            const std::string who = t % 500 == 0 ? "Friend" + std::to_string(1 + (t / 500) % 2)
                                                 : "LoadBot" + std::to_string(i % kAttackers);
            inject(chatEvent(ChatEventId::UserJoins, 0, 100, who, "RATS 0 0 0 0 0 0 0 0 RATS"));
            step(5);
            inject(chatEvent(ChatEventId::UserTalks, 0, 100, who, "buy gold at example dot com"));
            step(5);
            inject(chatEvent(ChatEventId::UserLeaves, 0, 100, who, ""));
            step(kJoinEveryMs - 10);
        }
    }
    void step(uint32_t ms) {
        for (uint32_t i = 0; i < ms; ++i) {
            clock.advance(1);
            collect();
        }
    }
};

// Replays the send credit of the documented pacing over the lines as they left: every line costs its
// length plus 185 units, the credit drains one unit every 14 ms and may not pass 600.
int32_t highestCredit(const std::vector<Sent>& lines) {
    double credit = 0;
    uint32_t last = lines.empty() ? 0 : lines.front().at;
    double highest = 0;
    for (const Sent& s : lines) {
        credit = std::max(0.0, credit - static_cast<double>(s.at - last) / kMsPerUnit);
        last = s.at;
        credit += static_cast<double>(s.line.size()) + 185;
        highest = std::max(highest, credit);
    }
    return static_cast<int32_t>(highest);
}

std::set<std::string> bannedNames(const std::vector<Sent>& lines) {
    std::set<std::string> out;
    for (const Sent& s : lines) {
        if (s.line.rfind("/ban ", 0) != 0) continue;
        const size_t end = s.line.find(' ', 5);
        out.insert(s.line.substr(5, end == std::string::npos ? std::string::npos : end - 5));
    }
    return out;
}

TEST(LoadAttack, TheAttackersAreBannedAtThePacingAndTheFriendsSpared) {
    for (const std::string quota :
         {"", "quotalines=5\r\nquotaseconds=5\r\nquotawrap=40\r\nquotamaxline=200\r\n"}) {
        SCOPED_TRACE(quota.empty() ? "no quota" : "quota");
        AttackedBot b(quota);
        ASSERT_TRUE(b.bot.chat().HaveOps);
        b.attack(kAttackMs);
        b.step(5000);

        const std::set<std::string> banned = bannedNames(b.lines);
        EXPECT_FALSE(banned.contains("Friend1"));
        EXPECT_FALSE(banned.contains("Friend2"));
        // A ban line costs about three seconds of credit: the pacing allows five or six in the 15 seconds.
        EXPECT_GE(banned.size(), 5u) << "the attack must be fought";
        for (const std::string& name : banned) EXPECT_EQ(name.rfind("LoadBot", 0), 0u) << name;

        // A small allowance for the rounding of each drain.
        EXPECT_LE(highestCredit(b.lines), kCreditLimit + 60);
        if (!quota.empty()) {
            // Nothing the server would drop or answer by closing the connection.
            ServerQuota server;
            for (const Sent& s : b.lines) {
                const auto verdict = server.receive(s.at, s.line).verdict;
                EXPECT_EQ(verdict, ServerQuota::Verdict::Accepted) << s.at << " " << s.line;
            }
        }
    }
}

TEST(LoadAttack, ASecondAttackNeedsNoMoreMemory) {
    AttackedBot b("");
    b.attack(kAttackMs);
    b.step(5000);
    b.bnet.clearSent();
    b.framesRead = 0;
    b.lines.clear();
    b.lines.shrink_to_fit();
    const size_t afterFirst = mallinfo2().uordblks;
    b.attack(kAttackMs);
    b.step(5000);
    b.bnet.clearSent();
    b.framesRead = 0;
    b.lines.clear();
    b.lines.shrink_to_fit();
    const size_t afterSecond = mallinfo2().uordblks;
    EXPECT_LT(afterSecond, afterFirst + 64 * 1024) << afterFirst << " -> " << afterSecond;
}

}  // namespace
}  // namespace quarvel::test
