// The busy-channel replay the benchmarks share: 100,000 chat events (joins, talk, emotes, whispers and
// leaves of a few hundred names) with a users.txt of 10,000 users, and a bot in a fresh folder on fakes.
#pragma once

#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/bot.h"
#include "bnet/chat_events.h"
#include "bnet/packet_writer.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_host_lookup.h"
#include "fakes/fake_transport.h"
#include "fakes/no_script_engine.h"
#include "fakes/silent_sinks.h"
#include "fakes/temp_folder.h"
#include "fakes/virtual_clock.h"

namespace quarvel::bench {

using test::FakeDesktop;
using test::FakeHostLookup;
using test::FakeHttp;
using test::FakeTransport;
using test::TempFolder;
using test::VirtualClock;

inline constexpr size_t kEvents = 100000;
inline constexpr size_t kNames = 300;
inline constexpr size_t kUsersInFile = 10000;
inline constexpr size_t kRosterLow = 50;
inline constexpr size_t kRosterHigh = 200;
inline constexpr size_t kRosterAtStart = 120;
// One arrival per event-loop turn: a TCP segment, or what a busy socket has buffered when it is read.
inline constexpr int64_t kSegment = 1460;
inline constexpr int64_t kBusySocketRead = 65536;
inline constexpr uint32_t kSeed = 20261211;
inline constexpr const char* kChannel = "Clan Bench";
inline constexpr const char* kBotName = "QuarvelBot";

struct Person {
    std::string name;
    std::string statstring;
    uint32_t flags = 0;
    uint32_t ping = 0;
};

inline std::string chatEvent(ChatEventId id, uint32_t flags, uint32_t ping, std::string_view name,
                             std::string_view text) {
    PacketWriter p;
    p.dword(static_cast<uint32_t>(id))
        .dword(flags)
        .dword(ping)
        .dword(0)
        .dword(0)
        .dword(0)
        .ntString(name)
        .ntString(text);
    return *bncsFrame(0x0F, p.body());
}

// What the server tells about each user, in its wire order: the product code reversed, then the fields.
inline std::string statstringFor(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static constexpr std::array<const char*, 5> kClans = {"BAT", "MALC", "ZYX", "DAER", "NIAM"};
    static constexpr std::string_view kRaces = "RNOUH";
    const std::string clan = pick(0, 2) == 0 ? std::string(" ") + kClans[pick(0, 4)] : "";
    switch (pick(0, 7)) {
        case 0:
        case 1:
            return "RATS " + std::to_string(pick(0, 2) ? 0 : pick(900, 2200)) + " 0 " +
                   std::to_string(pick(0, 400)) + " 0 0 0 0 0 RATS";
        case 2:
            return "PXES 0 0 " + std::to_string(pick(0, 900)) + " 0 0 0 0 0 PXES";
        case 3:
            return "NB2W 0 0 " + std::to_string(pick(0, 50)) + " 0 0 0 0 0 NB2W";
        case 4:
            return "VD2D";
        case 5:
            return "3RAW " + std::to_string(pick(1, 5)) + kRaces[static_cast<size_t>(pick(0, 4))] + " " +
                   std::to_string(pick(1, 60)) + clan;
        case 6:
            return "PX3W " + std::to_string(pick(1, 6)) + kRaces[static_cast<size_t>(pick(0, 4))] + " " +
                   std::to_string(pick(1, 70)) + clan;
        default:
            return "TAHC";
    }
}

inline std::string nameFor(std::mt19937& rng, size_t index) {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
    static constexpr std::string_view kTail = "abcdefghijklmnopqrstuvwxyz0123456789_-";
    const int length = std::uniform_int_distribution<int>(3, 11)(rng);
    std::string name(1, static_cast<char>(kLetters[rng() % kLetters.size()] - 'a' + 'A'));
    for (int i = 0; i < length; ++i) name += kTail[rng() % kTail.size()];
    if (index % 7 == 0) name += "@Azeroth";  // a Warcraft III user seen from another realm
    return name;
}

inline std::string sentence(std::mt19937& rng) {
    static constexpr std::array<const char*, 40> kWords = {
        "hi",   "lol",   "anyone", "up",     "for",  "a",     "game", "gg",   "noob", "wtf",
        "ok",   "brb",   "the",    "map",    "is",   "lag",   "2v2",  "team", "yes",  "no",
        "what", "about", "ladder", "rush",   "zerg", "human", "orc",  "go",   "now",  "later",
        "join", "my",    "clan",   "thanks", "haha", "sure",  "why",  "this", "bot",  "channel"};
    const int words = std::uniform_int_distribution<int>(1, 14)(rng);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0) text += ' ';
        text += kWords[rng() % kWords.size()];
    }
    return text;
}

struct Replay {
    std::string stream;              // every packet of one replay, back to back
    std::string usersFile;           // users.txt
    std::vector<std::string> names;  // everyone who appears in it
};

// The same replay for a given seed: the channel is entered, its users listed, then the channel talks.
// `botFlags`: the bot's own flags in the channel (0x02: operator).
inline Replay makeReplay(uint32_t botFlags = 0) {
    std::mt19937 rng(kSeed);
    std::vector<Person> people;
    std::set<std::string> taken;
    while (people.size() < kNames) {
        Person p{nameFor(rng, people.size()), statstringFor(rng), (rng() % 10 == 0) ? 0x10u : 0u,
                 10 + static_cast<uint32_t>(rng() % 390)};
        if (taken.insert(p.name).second) people.push_back(std::move(p));
    }

    Replay r;
    for (const Person& p : people) r.names.push_back(p.name);
    // Half of the replay's names are in users.txt among the thousands who are not.
    for (size_t i = 0; i < kUsersInFile; ++i) {
        const bool known = i < kNames / 2;
        const std::string name = known ? people[i * 2].name : "user" + std::to_string(100000 + i);
        r.usersFile += "\"" + name + "\"," + std::to_string(rng() % 101) + ",\"" + (i % 11 == 0 ? "D" : "") +
                       "\",\"Default\"\r\n";
    }

    std::vector<size_t> present;
    std::vector<size_t> absent;
    for (size_t i = 0; i < people.size(); ++i) (i < kRosterAtStart ? present : absent).push_back(i);
    size_t events = 0;
    auto add = [&](ChatEventId id, uint32_t flags, uint32_t ping, std::string_view name,
                   std::string_view text) {
        r.stream += chatEvent(id, flags, ping, name, text);
        ++events;
    };
    add(ChatEventId::ChannelEntered, 0, 0, kBotName, kChannel);
    add(ChatEventId::UserInChannel, botFlags, 45, kBotName, "RATS 0 0 0 0 0 0 0 0 RATS");
    for (size_t i : present) {
        const Person& p = people[i];
        add(ChatEventId::UserInChannel, i < 2 ? 0x02 : p.flags, p.ping, p.name, p.statstring);
    }
    auto takeAt = [&](std::vector<size_t>& from) {
        const size_t at = rng() % from.size();
        const size_t who = from[at];
        from[at] = from.back();
        from.pop_back();
        return who;
    };
    while (events < kEvents) {
        const uint32_t roll = rng() % 100;
        if ((roll < 12 && present.size() < kRosterHigh) || present.size() < kRosterLow) {
            const size_t who = takeAt(absent);
            present.push_back(who);
            const Person& p = people[who];
            add(ChatEventId::UserJoins, p.flags, p.ping, p.name, p.statstring);
        } else if (roll < 24 || present.size() > kRosterHigh) {
            const size_t who = takeAt(present);
            absent.push_back(who);
            const Person& p = people[who];
            add(ChatEventId::UserLeaves, p.flags, p.ping, p.name, "");
        } else if (roll < 30) {
            const Person& p = people[rng() % people.size()];
            add(ChatEventId::WhisperReceived, p.flags, p.ping, p.name, sentence(rng));
        } else if (roll < 36) {
            const Person& p = people[present[rng() % present.size()]];
            add(ChatEventId::Emote, p.flags, p.ping, p.name, sentence(rng));
        } else {
            const Person& p = people[present[rng() % present.size()]];
            add(ChatEventId::UserTalks, p.flags, p.ping, p.name, sentence(rng));
        }
    }
    return r;
}

using NoConsole = test::SilentConsole;
using NoUserList = test::SilentUserList;

// A bot in a fresh folder, connected and in the channel, on the given console and user list.
struct BenchBot {
    TempFolder dir;
    VirtualClock clock;
    FakeDesktop desktop;
    FakeHttp http;
    FakeTransport bnet;
    FakeTransport bnls;
    FakeHostLookup hostLookup;
    test::NoScriptEngine noScripts;
    ScriptEngine& scripts;
    std::ofstream errors{"/dev/null"};
    Bot bot;

    // `opsSection` goes into settings.ini's [Ops]; `files` are written into the folder before the start.
    // With an `engine`, scripting is on and the scripts in `files` ("scripts/...") run in it.
    BenchBot(ConsoleSink& console, RosterViewSink& roster, bool chatWindow, const std::string& usersFile,
             const std::string& opsSection = "", const std::map<std::string, std::string>& files = {},
             ScriptEngine* engine = nullptr)
        : scripts(engine ? *engine : noScripts),
          bot(BotPorts{clock, clock, console, desktop, http, bnet, bnls, hostLookup, roster, errors, scripts},
              dir.path()) {
        dir.write("settings.ini", std::string("[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\n") +
                                      (engine ? "VBScripting=True\r\n" : "") + "ChatWindow=" +
                                      (chatWindow ? "True" : "False") + "\r\n[Ops]\r\n" + opsSection);
        for (const auto& [name, bytes] : files) dir.write(name, bytes);
        dir.write("profiles/Main.ini",
                  "[Config]\r\nusername=QuarvelBot\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=RATS\r\n"
                  "server=10.0.0.1\r\nhome=Clan Bench\r\nusebnls=False\r\n");
        for (const char* file : {"star/starcraft.exe", "star/storm.dll", "star/battle.snp"})
            dir.write(file, "x");
        dir.write("users.txt", usersFile);
        bot.Load();
        bot.onMainWindowShown();
        bot.mnuConnect();
        bnet.injectConnected();
        PacketWriter enter;
        enter.ntString(kBotName).ntString("RATS").ntString(kBotName);
        bnet.injectData(*bncsFrame(0x0A, enter.body()));
        bnet.injectData(chatEvent(ChatEventId::ChannelEntered, 0, 0, kBotName, kChannel));
    }

    [[nodiscard]] bool inChannel() const {
        return bot.chat().ChatReady && bot.chat().CurrentChannel == kChannel;
    }
};

// How many of the packets the bot sent hold `part`.
inline size_t sentHolding(const std::vector<std::string>& sent, std::string_view part) {
    size_t n = 0;
    for (const std::string& packet : sent)
        if (packet.find(part) != std::string::npos) ++n;
    return n;
}

inline long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Starts the peak over from the present size, so each benchmark reports its own peak.
inline void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace quarvel::bench
