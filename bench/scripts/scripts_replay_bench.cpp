// The busy-channel replay through a whole bot with scripting on in the real JavaScript engine and one
// script that handles every chat event: it counts them, keeps a little state per name and greets a few
// joiners. The chat view is off. The events arrive a TCP segment at a time, 2 ms apart on the virtual clock.
// The bot's own flood filters drop much of the replay before the scripts, so script_events (what the
// script saw) is printed beside events per second and the greetings it sent; it asserts nothing.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <string>

#include "chat_replay.h"
#include "scripting/qjs_script_engine.h"

namespace quarvel::bench {
namespace {

constexpr uint64_t kMsPerArrival = 2;

constexpr const char* kScript = R"(
var seen = 0, lines = {}, present = {};
function Event_UserInChannel(name, flags, message, ping, product, statstring) { ++seen; present[name] = ping; }
function Event_UserJoins(name, flags, message, statstring, product, clan, ping, access, safelisted, joinOpen) {
    ++seen;
    present[name] = ping;
    if (joinOpen && access >= 90) AddQ('Welcome back, ' + name + '!', 1);
}
function Event_UserLeaves(name, flags) { ++seen; delete present[name]; }
function Event_Usertalk(name, flags, message, ping) {
    ++seen;
    lines[name] = (lines[name] || 0) + 1;
}
function Event_UserEmote(name, flags, message) { ++seen; }
function Event_WhisperFromUser(name, flags, message) { ++seen; }
function Event_FlagUpdate(name, flags, ping, message) { ++seen; }
function Event_ChannelJoin(channel) { ++seen; }
function Event_ServerInfo(message) { ++seen; }
function Event_ServerError(message) { ++seen; }
function seenCount() { return seen; }
function Event_ParseCommand(word, args, speaker, access, fromConsole) {
    if (word == 'seen') return String(seen);
}
)";

// The script's own lines reaching the server show that it ran.
size_t greetingsIn(const std::vector<std::string>& sent) {
    size_t n = 0;
    for (const std::string& packet : sent)
        if (packet.find("Welcome back, ") != std::string::npos) ++n;
    return n;
}

void BM_ScriptsReplay(benchmark::State& state, const Replay& replay) {
    resetPeakRss();
    NoConsole console;
    NoUserList roster;
    QjsScriptEngine engine;
    BenchBot b(console, roster, false, replay.usersFile, "", {{"scripts/bench.txt", kScript}}, &engine);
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
    const std::optional<ScriptValue> seen = engine.run("bench.txt", "seenCount", {});
    state.counters["script_events"] = seen ? seen->number : -1;
    state.counters["greetings_sent"] = static_cast<double>(greetingsIn(b.bnet.sent()));
    state.counters["peakRSS_KB"] = static_cast<double>(peakRssKb());
}

}  // namespace
}  // namespace quarvel::bench

int main(int argc, char** argv) {
    // The engine's watchdog needs an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const quarvel::bench::Replay replay = quarvel::bench::makeReplay(/*botFlags=*/0x02);
    benchmark::RegisterBenchmark("BM_ScriptsReplay", quarvel::bench::BM_ScriptsReplay, replay)
        ->Arg(quarvel::bench::kSegment)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
