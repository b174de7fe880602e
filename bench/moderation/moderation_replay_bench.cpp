// The busy-channel replay through a whole bot with operator status and every protection on: spam, repeat
// and mimic, fast talk, rejoin, mass load, bot and IP bans, with a shitlist, a safelist and tagbans of
// 10,000 entries each. The chat view is off. The events arrive a TCP segment at a time, 2 ms apart on the
// virtual clock, so the timers run between them. Prints events per second and the bans the bot sent or
// still holds; it asserts nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "chat_replay.h"

namespace quarvel::bench {
namespace {

constexpr size_t kListSize = 10000;
constexpr uint64_t kMsPerArrival = 2;

constexpr const char* kAllProtections =
    "SpamBan=True\r\nRepeatBan=2\r\nFastTalkBan=True\r\nRejoinBan=True\r\nMassLoadBan=True\r\n"
    "BotBan=True\r\nIPBan=True\r\nSmartBan=True\r\n";

// Lists of 10,000 lines: a few of the replay's names among thousands of others, and tag patterns of
// which only a handful match anyone.
std::map<std::string, std::string> listFiles(const Replay& replay) {
    std::string shitlist, safelist, tagbans;
    for (size_t i = 0; i < kListSize; ++i) {
        const bool listed = i < replay.names.size() && i % 10 == 0;
        shitlist += (listed && i % 20 == 0 ? replay.names[i] : "shit" + std::to_string(100000 + i)) + "\r\n";
        safelist += (listed && i % 20 == 10 ? replay.names[i] : "safe" + std::to_string(100000 + i)) + "\r\n";
        tagbans += (i % 2500 == 0 ? "x" + std::string(1, static_cast<char>('a' + i / 2500)) + "*"
                                  : "[tag" + std::to_string(i) + "]*") +
                   "\r\n";
    }
    return {{"banlist.txt", shitlist}, {"safelist.txt", safelist}, {"tagbans.txt", tagbans}};
}

void BM_ModerationReplay(benchmark::State& state, const Replay& replay) {
    resetPeakRss();
    NoConsole console;
    NoUserList roster;
    BenchBot b(console, roster, false, replay.usersFile, kAllProtections, listFiles(replay));
    if (!b.inChannel()) {
        state.SkipWithError("the bot did not reach the channel");
        return;
    }
    const auto arrival = static_cast<size_t>(state.range(0));
    b.bnet.clearSent();
    for (auto _ : state) {
        for (size_t at = 0; at < replay.stream.size(); at += arrival) {
            b.bnet.injectData(std::string_view(replay.stream).substr(at, arrival));
            b.clock.advance(kMsPerArrival);
        }
    }
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(kEvents * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bans_sent"] = static_cast<double>(sentHolding(b.bnet.sent(), "/ban "));
    state.counters["peakRSS_KB"] = static_cast<double>(peakRssKb());
}

}  // namespace
}  // namespace quarvel::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const quarvel::bench::Replay replay = quarvel::bench::makeReplay(/*botFlags=*/0x02);
    benchmark::RegisterBenchmark("BM_ModerationReplay", quarvel::bench::BM_ModerationReplay, replay)
        ->Arg(quarvel::bench::kSegment)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
