// The busy-channel replay through a whole bot with scripting on in the real JavaScript engine and one
// script that handles every chat event: it counts them, keeps a little state per name and greets a few
// joiners. The chat view is off. The events arrive one at a time, paced on the virtual clock as a lively
// but ordinary channel talks: a flood would switch on the drop protections, which keep events from the
// scripts, and the point here is the cost of a script that sees every event. script_events (what the
// script saw) is printed beside events per second and the greetings it sent. BM_ScriptsReplayInHost runs
// the same scripts in a script-host process, as the program does.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bnet/stream_cutter.h"
#include "chat_replay.h"
#include "scripting/process_script_engine.h"
#include "scripting/qjs_script_engine.h"

namespace quarvel::bench {
namespace {

// Slow enough that no flood protection drops an event, and the bot's own timers still run between them.
constexpr uint64_t kMsPerEvent = 400;

// The replay's packets one by one, cut as the connection cuts them.
std::vector<std::string> packetsOf(std::string_view stream) {
    std::vector<std::string> packets;
    StreamFramer framer(kBncsFrame, [&](std::string_view packet) { packets.emplace_back(packet); });
    (void)framer.feed(stream);
    return packets;
}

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

// `inHost`: the scripts run in a script-host process, as the program runs them; else in this process.
void BM_ScriptsReplay(benchmark::State& state, const Replay& replay, bool inHost) {
    resetPeakRss();
    NoConsole console;
    NoUserList roster;
    std::unique_ptr<ScriptEngine> engineHolder;
    if (inHost)
        engineHolder = std::make_unique<ProcessScriptEngine>(QUARVEL_SCRIPT_HOST);
    else
        engineHolder = std::make_unique<QjsScriptEngine>();
    ScriptEngine& engine = *engineHolder;
    // The replay spans a day of the channel in seconds of real time; the five-minute file saves of that day
    // would be most of what is measured, so they are off.
    BenchBot b(console, roster, false, replay.usersFile, "[LastSeen]\r\nAutosave=False\r\n",
               {{"scripts/bench.txt", kScript}}, &engine);
    if (!b.inChannel()) {
        state.SkipWithError("the bot did not reach the channel");
        return;
    }
    const std::vector<std::string> packets = packetsOf(replay.stream);
    if (packets.size() != kEvents) {
        state.SkipWithError("the replay does not split into its events");
        return;
    }
    b.bnet.clearSent();
    for (auto _ : state) {
        for (const std::string& packet : packets) {
            b.bnet.injectData(packet);
            b.clock.advance(kMsPerEvent);
        }
    }
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(kEvents * state.iterations()), benchmark::Counter::kIsRate);
    const std::optional<ScriptValue> seen = engine.run("bench.txt", "seenCount", {});
    state.counters["script_events"] = seen ? seen->number : -1;
    // The script's own lines reaching the server show that it ran.
    state.counters["greetings_sent"] = static_cast<double>(sentHolding(b.bnet.sent(), "Welcome back, "));
    state.counters["peakRSS_KB"] = static_cast<double>(peakRssKb());
}

}  // namespace
}  // namespace quarvel::bench

int main(int argc, char** argv) {
    // The engine's watchdog needs an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const quarvel::bench::Replay replay = quarvel::bench::makeReplay(/*botFlags=*/0x02);
    benchmark::RegisterBenchmark("BM_ScriptsReplay", quarvel::bench::BM_ScriptsReplay, replay, false)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScriptsReplayInHost", quarvel::bench::BM_ScriptsReplay, replay, true)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
