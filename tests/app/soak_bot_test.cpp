// A day of operation through the whole bot on the virtual clock: a channel with users of every access, a
// script with a timer, the six-minute autosave, a server that drops the connection every five hours, and
// every hour commands, mail, a timed ban, a mass join and a load-bot flood. At the end the bot must hold no
// more memory than after the first hour, must have sent every line it was asked to and none faster than
// its pacing and the server's quota allow, and every file must load back to what the bot holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../scripting/script_harness.h"
#include "app/bot.h"
#include "bnet/packet_writer.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_host_lookup.h"
#include "fakes/fake_transport.h"
#include "fakes/server_quota.h"
#include "fakes/silent_sinks.h"
#include "fakes/temp_folder.h"
#include "fakes/virtual_clock.h"
#include "scripting/qjs_script_engine.h"

namespace quarvel::test {
namespace {

constexpr const char* kBotName = "QuarvelBot";
constexpr uint32_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute;
constexpr int kHours = 24;
constexpr int kDropEveryHours = 5;
// The documented pacing: a line costs its length plus 185 units, one unit drains every 14 ms, and the
// credit may not pass 600 (a small allowance covers the rounding of each drain).
constexpr double kCreditLimit = 600 + 60;
constexpr double kMsPerUnit = 14;

std::string chatEvent(ChatEventId id, uint32_t flags, std::string_view name, std::string_view text) {
    PacketWriter p;
    p.dword(static_cast<uint32_t>(id)).dword(flags).dword(100).dword(0).dword(0).dword(0);
    p.ntString(name).ntString(text);
    return *bncsFrame(0x0F, p.body());
}

// The chat lines as they leave, checked at once against the pacing and the server's quota, so a day of
// them needs no memory.
struct PacedTransport final : FakeTransport {
    const VirtualClock& clock;
    ServerQuota server;
    double credit = 0;
    double highestCredit = 0;
    uint32_t last = 0;
    std::vector<std::string> refused;  // by the server's quota
    std::map<std::string, int> said;   // the lines the test waits for, by text
    std::vector<std::string> lines;    // since the test last looked

    explicit PacedTransport(const VirtualClock& c) : clock(c) {}
    void send(std::string_view bytes) override {
        FakeTransport::send(bytes);
        if (bytes.size() < 5 || static_cast<uint8_t>(bytes[1]) != 0x0E) return;
        const std::string line(bytes.substr(4, bytes.size() - 5));
        const uint32_t at = clock.tickCount();
        credit = std::max(0.0, credit - static_cast<double>(at - last) / kMsPerUnit);
        last = at;
        credit += static_cast<double>(line.size()) + 185;
        highestCredit = std::max(highestCredit, credit);
        if (server.receive(at, line).verdict != ServerQuota::Verdict::Accepted)
            refused.push_back(std::to_string(at) + " " + line);
        lines.push_back(line);
    }
};

// Orange handler reports (",;Error #5 ...") are faults of the bot; the rest of the console is not kept.
struct FaultConsole : ConsoleSink {
    std::vector<std::string> faults;
    void append(std::string_view text, Color, int) override {
        if (text.find(";Error #") != std::string_view::npos && faults.size() < 20) faults.emplace_back(text);
    }
    void deleteFirstLine() override {}
    void clear() override {}
    void setFontSize(int) override {}
    void beginUpdate() override {}
    void endUpdate() override {}
};

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

struct DayBot {
    QjsScriptEngine engine{(ensureQtApplication(), std::chrono::milliseconds(300))};
    TempFolder dir;
    VirtualClock clock;
    FaultConsole console;
    SilentUserList roster;
    FakeDesktop desktop;
    FakeHttp http;
    PacedTransport bnet{clock};
    FakeTransport bnls;
    FakeHostLookup hostLookup;
    std::ostringstream errors;
    std::unique_ptr<Bot> bot;

    DayBot() {
        dir.write("settings.ini",
                  "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\nStartStatus=1\r\nVBScripting=True\r\n"
                  "Logging=True\r\n[LastSeen]\r\nEnabled=True\r\nMaxUsers=40\r\nAutosave=True\r\n");
        dir.write("profiles/Main.ini",
                  "[Config]\r\nusername=QuarvelBot\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=RATS\r\n"
                  "server=10.0.0.1\r\nhome=Op QuarvelBot\r\nusebnls=False\r\ntrigger=!\r\n"
                  "quotalines=5\r\nquotaseconds=5\r\nquotawrap=40\r\nquotamaxline=200\r\n");
        dir.write("users.txt",
                  "\"Owner\",100,\"\",\"\"\r\n\"Master\",70,\"\",\"\"\r\n\"Oper\",60,\"\",\"\"\r\n"
                  "\"Member\",40,\"\",\"\"\r\n\"Friend\",20,\"\",\"\"\r\n");
        dir.write("safelist.txt", "Friend\r\n");
        dir.write("banlist.txt", "oldbad\r\n");
        dir.write("tagbans.txt", "*[spam]*\r\n");
        dir.write("scripts/ticker.txt",
                  "var n = 0;\n"
                  "function Event_Load() { scTimer.Interval = 14 * 60 * 1000; scTimer.Enabled = true; }\n"
                  "function scTimer_Timer() { n = n + 1; AddQ('script tick ' + n, 1); }\n");
        for (const char* file : {"star/starcraft.exe", "star/storm.dll", "star/battle.snp"})
            dir.write(file, "x");
        bot = std::make_unique<Bot>(
            BotPorts{clock, clock, console, desktop, http, bnet, bnls, hostLookup, roster, errors, engine},
            dir.path());
        bot->Load();
        bot->onMainWindowShown();
        bot->mnuConnect();
        enterChat();
    }

    void inject(const std::string& bytes) { bnet.injectData(bytes); }
    void enterChat() {
        bnet.injectConnected();
        PacketWriter enter;
        enter.ntString(kBotName).ntString("RATS").ntString(kBotName);
        bnet.injectData(*bncsFrame(0x0A, enter.body()));
        inject(chatEvent(ChatEventId::ChannelEntered, 0, kBotName, "Op QuarvelBot"));
        inject(chatEvent(ChatEventId::UserInChannel, 0x02, kBotName, "RATS 0 0 0 0 0 0 0 0 RATS"));
        for (const char* name : {"Owner", "Master", "Oper", "Member", "Friend", "Stranger"})
            inject(chatEvent(ChatEventId::UserInChannel, 0, name, "RATS 0 0 0 0 0 0 0 0 RATS"));
    }
    // Moves the clock in steps of `stepMs`, forgetting the frames sent (the chat lines are checked as sent).
    void run(uint32_t ms, uint32_t stepMs = kSecond) {
        for (uint32_t done = 0; done < ms; done += stepMs) {
            clock.advance(std::min(stepMs, ms - done));
            bnet.clearSent();
            clock.clearFired();
        }
    }
    void talk(const std::string& who, const std::string& text) {
        inject(chatEvent(ChatEventId::UserTalks, 0, who, text));
        run(2 * kSecond);
    }

    // The server ends the session; the bot reconnects by itself, and enters chat again.
    void drop() {
        bnet.injectClosed();
        for (int s = 0; s < 600 && bnet.state() != SocketState::Connecting; ++s) run(kSecond);
        ASSERT_EQ(bnet.state(), SocketState::Connecting) << "the bot did not reconnect";
        enterChat();
    }

    void hour(int h) {
        const std::string n = std::to_string(h);
        const uint32_t start = clock.tickCount();
        if (h > 0 && h % kDropEveryHours == 0) drop();
        run(kMinute);
        // Commands of every access.
        talk("Stranger", "!timeban Victim" + n + " 2 soak");
        talk("Stranger", "!ban Owner");
        talk("Member", "!seen Friend");
        talk("Member", "!uptime");
        talk("Member", "!mail Friend hello " + n);
        talk("Oper", "!timeban Spammer" + n + " 2 soak");
        talk("Master", "!whois Friend");
        talk("Owner", "!add Guest" + n + " 20");
        talk("Friend", "!inbox");
        talk("Oper", "!ban Owner");
        run(10 * kMinute - (clock.tickCount() - start));
        // A mass join: forty names in eight seconds, gone again a minute later.
        for (int i = 0; i < 40; ++i) {
            inject(chatEvent(ChatEventId::UserJoins, 0, "Joiner" + n + "_" + std::to_string(i),
                             "RATS 0 0 0 0 0 0 0 0 RATS"));
            run(200, 200);
        }
        run(kMinute);
        for (int i = 0; i < 40; ++i)
            inject(chatEvent(ChatEventId::UserLeaves, 0, "Joiner" + n + "_" + std::to_string(i), ""));
        run(10 * kMinute);
        // A load-bot flood: every 20 ms one of 30 names joins, talks and leaves, for five seconds.
        for (uint32_t t = 0; t < 5000; t += 20) {
            const std::string who = "LoadBot" + std::to_string(t / 20 % 30);
            inject(chatEvent(ChatEventId::UserJoins, 0, who, "RATS 0 0 0 0 0 0 0 0 RATS"));
            run(5, 5);
            inject(chatEvent(ChatEventId::UserTalks, 0, who, "buy gold at example dot com"));
            run(5, 5);
            inject(chatEvent(ChatEventId::UserLeaves, 0, who, ""));
            run(10, 10);
        }
        run(kHour - (clock.tickCount() - start));
    }
};

TEST(Soak, ADayOfOperation) {
    DayBot b;
    std::map<std::string, int> counted;
    // Only the lines looked at below are kept, so the test's own record stays out of the measure.
    const auto take = [&] {
        for (std::string& line : b.bnet.lines) {
            for (const char* kept : {"/ban Spammer", "/unban spammer", "/w spammer", "/ban Victim",
                                     "/ban Owner", "script tick ", "/w Friend From: "})
                if (line.starts_with(kept)) {
                    ++counted[std::move(line)];
                    break;
                }
        }
        b.bnet.lines.clear();
    };
    size_t afterFirstHour = 0;
    for (int h = 0; h < kHours; ++h) {
        b.hour(h);
        take();
        if (h == 0) afterFirstHour = residentBytes();
    }
    const size_t atEnd = residentBytes();

    EXPECT_TRUE(b.console.faults.empty()) << b.console.faults.front();
    EXPECT_LE(b.bnet.highestCredit, kCreditLimit);
    EXPECT_TRUE(b.bnet.refused.empty())
        << b.bnet.refused.size() << " lines, first: " << b.bnet.refused.front();
    // Every line asked for left once; nothing a refused command asked for left at all.
    int ticks = 0;
    for (int h = 0; h < kHours; ++h) {
        const std::string n = std::to_string(h);
        SCOPED_TRACE("hour " + n);
        EXPECT_EQ(counted["/ban Spammer" + n + " Timeban [2 minutes] soak"], 1);
        EXPECT_EQ(counted["/unban spammer" + n], 1);
        EXPECT_EQ(counted["/w spammer" + n + " Your timeban has expired."], 1);
        EXPECT_EQ(counted["/ban Victim" + n + " Timeban [2 minutes] soak"], 0);
    }
    int letters = 0;
    for (const auto& [line, times] : counted) {
        EXPECT_EQ(line.find("/ban Owner"), std::string::npos);
        if (line.starts_with("script tick ")) ++ticks;
        if (line.starts_with("/w Friend From: Member Time: [")) ++letters;
    }
    EXPECT_EQ(letters, kHours);              // each hour's mail read back by its recipient
    EXPECT_GE(ticks, kHours * 60 / 14 - 3);  // a tick may fall while the bot reconnects

#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine holds freed memory back on purpose; only a plain build measures this.
    EXPECT_LE(atEnd, afterFirstHour + afterFirstHour / 20) << afterFirstHour << " -> " << atEnd;
#else
    (void)atEnd;
    (void)afterFirstHour;
#endif

    // Every file loads back to what the bot holds: a reload keeps every user, and saving again writes the
    // same bytes.
    b.bot->mnuSaveAll();
    const char* files[] = {"users.txt",   "safelist.txt", "banlist.txt",
                           "tagbans.txt", "lastseen.txt", "mail.dat"};
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* f : files) saved[f] = b.dir.read(f);
    const auto rows = b.bot->userEditorRows();
    for (int h = 0; h < kHours; ++h)
        EXPECT_NE(saved["users.txt"]->find("\"Guest" + std::to_string(h) + "\",20"), std::string::npos);
    EXPECT_NE(saved["lastseen.txt"]->find("friend "), std::string::npos);
    b.bot->mnuReloadAll();
    EXPECT_EQ(b.bot->userEditorRows(), rows);
    b.bot->mnuSaveAll();
    for (const char* f : files) EXPECT_EQ(b.dir.read(f), saved[f]) << f;
}

}  // namespace
}  // namespace quarvel::test
