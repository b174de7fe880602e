// Command lines through a whole operator bot: 100,000 lines said or whispered by a few hundred users of
// mixed access (most of them refused for access), with a users.txt of 10,000 users and a shitlist, a
// safelist and tagbans of 10,000 entries each. The lines are bans, kicks, whois, seen, mail, say and status,
// with names and patterns, some chained. The lines arrive half a second apart on the virtual clock, as fast
// as a channel may talk before the bot drops its chat as mass spamming, so the queue and the timers run
// between them. Prints command lines per second (the time the bot takes to handle the lines, and apart from
// it the rate with the timers between them) and what the bot sent; it asserts nothing. The bot keeps its
// default trigger ".".
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

#include "chat_replay.h"

namespace quarvel::bench {
namespace {

constexpr size_t kLines = 100000;
constexpr size_t kListSize = 10000;
constexpr size_t kSpeakers = 300;
constexpr uint64_t kMsPerLine = 500;

using Clock = std::chrono::steady_clock;

struct CommandReplay {
    std::string roster;                // the channel's users
    std::vector<std::string> packets;  // one command line each
    std::string usersFile;             // users.txt
    std::map<std::string, std::string> lists;
};

// The access of a speaker: 7 of 10 are unknown to the bot or below every command, the rest spread from
// the mail and whois level up to the masters.
int accessFor(std::mt19937& rng) {
    static constexpr std::array<int, 10> kLevels = {0, 0, 0, 0, 0, 0, 10, 20, 40, 100};
    const int level = kLevels[rng() % kLevels.size()];
    if (level == 40) return std::array<int, 4>{40, 50, 60, 70}[rng() % 4];
    if (level == 100) return std::array<int, 3>{80, 90, 100}[rng() % 3];
    return level;
}

std::string commandLine(std::mt19937& rng, const std::vector<std::string>& names) {
    const std::string& someone = names[rng() % names.size()];
    const std::string part = someone.substr(1, 2);
    switch (rng() % 16) {
        case 0:
        case 1:
            return ".ban " + someone + " spamming the channel";
        case 2:
            return ".ban *" + part + "*";
        case 3:
        case 4:
            return ".kick " + someone;
        case 5:
            return ".kick " + part + "* go away";
        case 6:
        case 7:
            return ".whois " + someone;
        case 8:
            return ".whois user1" + std::to_string(rng() % 100000);
        case 9:
        case 10:
            return ".seen " + someone;
        case 11:
            return ".mail " + someone + " see you at the clan meeting";
        case 12:
            return ".say " + sentence(rng);
        case 13:
            return ".status";
        case 14:
            return ".whois " + someone + "; .seen " + someone + "; .say " + sentence(rng);
        default:
            return ".ban " + someone + "; .kick *" + part + "*; .whois " + part + "*";
    }
}

CommandReplay makeCommandReplay() {
    std::mt19937 rng(kSeed);
    std::vector<std::string> names;
    std::set<std::string> taken;
    while (names.size() < kSpeakers) {
        std::string name = nameFor(rng, names.size());
        if (taken.insert(name).second) names.push_back(std::move(name));
    }

    CommandReplay r;
    for (size_t i = 0; i < kUsersInFile; ++i) {
        const bool speaker = i < kSpeakers;
        const std::string name = speaker ? names[i] : "user" + std::to_string(100000 + i);
        const int access = speaker ? accessFor(rng) : static_cast<int>(rng() % 101);
        if (speaker && access == 0) continue;
        r.usersFile += "\"" + name + "\"," + std::to_string(access) + ",\"" + (i % 11 == 0 ? "S" : "") +
                       "\",\"Default\"\r\n";
    }
    std::string shitlist, safelist, tagbans;
    for (size_t i = 0; i < kListSize; ++i) {
        shitlist += (i % 50 == 0 ? names[i % kSpeakers] : "shit" + std::to_string(100000 + i)) + "\r\n";
        safelist += (i % 50 == 25 ? names[i % kSpeakers] : "safe" + std::to_string(100000 + i)) + "\r\n";
        tagbans += "[tag" + std::to_string(i) + "]*\r\n";
    }
    r.lists = {{"banlist.txt", shitlist}, {"safelist.txt", safelist}, {"tagbans.txt", tagbans}};

    r.roster += chatEvent(ChatEventId::UserInChannel, 0x02, 45, kBotName, "RATS 0 0 0 0 0 0 0 0 RATS");
    for (const std::string& name : names)
        r.roster += chatEvent(ChatEventId::UserInChannel, 0, 40, name, statstringFor(rng));
    for (size_t i = 0; i < kLines; ++i) {
        const std::string& speaker = names[rng() % names.size()];
        const bool whisper = rng() % 4 == 0;
        r.packets.push_back(chatEvent(whisper ? ChatEventId::WhisperReceived : ChatEventId::UserTalks, 0, 40,
                                      speaker, commandLine(rng, names)));
    }
    return r;
}

void BM_Commands(benchmark::State& state, const CommandReplay& replay) {
    resetPeakRss();
    NoConsole console;
    NoUserList roster;
    BenchBot b(console, roster, false, replay.usersFile, "", replay.lists);
    if (!b.inChannel()) {
        state.SkipWithError("the bot did not reach the channel");
        return;
    }
    b.bnet.injectData(replay.roster);
    b.clock.advance(60000);
    b.bnet.clearSent();
    // The figure is the time the bot spends on the lines themselves; the timers that run while the clock
    // moves on between them (the queue, the protections, the autosave) are timed apart.
    double withTimers = 0;
    for (auto _ : state) {
        Clock::duration handling{};
        const Clock::time_point start = Clock::now();
        for (const std::string& packet : replay.packets) {
            const Clock::time_point before = Clock::now();
            b.bnet.injectData(packet);
            handling += Clock::now() - before;
            b.clock.advance(kMsPerLine);
        }
        withTimers += std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(std::chrono::duration<double>(handling).count());
    }
    state.counters["lines/s_with_timers"] = static_cast<double>(kLines * state.iterations()) / withTimers;
    state.counters["commands/s"] =
        benchmark::Counter(static_cast<double>(kLines * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bans_sent"] = static_cast<double>(sentHolding(b.bnet.sent(), "/ban "));
    state.counters["kicks_sent"] = static_cast<double>(sentHolding(b.bnet.sent(), "/kick "));
    state.counters["packets_sent"] = static_cast<double>(b.bnet.sent().size());
    state.counters["peakRSS_KB"] = static_cast<double>(peakRssKb());
}

}  // namespace
}  // namespace quarvel::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const quarvel::bench::CommandReplay replay = quarvel::bench::makeCommandReplay();
    benchmark::RegisterBenchmark("BM_Commands", quarvel::bench::BM_Commands, replay)
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
