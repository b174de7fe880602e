// A busy channel replayed through a whole bot on fakes: 100,000 chat events (joins, talk, emotes, whispers
// and leaves of a few hundred names) cut from the stream and dispatched, with a users.txt of 10,000 users.
// Once with the chat view off (a sink that draws nothing) and once with the real chat view and user list on
// the offscreen platform. Prints events per second, the peak RSS after each of two replays, and how often
// the chat view paints per event-loop turn; it asserts nothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "chat_replay.h"
#include "ui/chat_view.h"
#include "ui/user_list.h"

namespace quarvel::bench {
namespace {

// Paints of one widget, and the most seen in one turn of the event loop.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& watched) { watched.installEventFilter(this); }
    void turn() {
        const long before = paints_;
        QCoreApplication::processEvents();
        ++turns_;
        mostInOneTurn_ = std::max(mostInOneTurn_, paints_ - before);
    }
    [[nodiscard]] long paints() const { return paints_; }
    [[nodiscard]] long turns() const { return turns_; }
    [[nodiscard]] long mostInOneTurn() const { return mostInOneTurn_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints_;
        return QObject::eventFilter(watched, event);
    }

  private:
    long paints_ = 0;
    long turns_ = 0;
    long mostInOneTurn_ = 0;
};

// Runs the replay twice (two iterations) in arrivals of state.range(0) bytes and reports the rate and the
// peak RSS after each. `settle` ends each replay with everything shown, so the rate includes it.
template <typename Feed, typename Settle>
void replayTwice(benchmark::State& state, const BenchBot& b, const Replay& replay, Feed feed, Settle settle) {
    const auto arrival = static_cast<size_t>(state.range(0));
    if (!b.inChannel()) {
        state.SkipWithError("the bot did not reach the channel");
        return;
    }
    std::vector<long> rss;
    for (auto _ : state) {
        for (size_t at = 0; at < replay.stream.size(); at += arrival)
            feed(std::string_view(replay.stream).substr(at, arrival));
        settle();
        rss.push_back(peakRssKb());
    }
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(kEvents * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakRSS_1_KB"] = static_cast<double>(rss.front());
    state.counters["peakRSS_2_KB"] = static_cast<double>(rss.back());
    state.counters["peakRSS_growth_KB"] = static_cast<double>(rss.back() - rss.front());
    state.counters["arrivals"] = static_cast<double>((replay.stream.size() + arrival - 1) / arrival);
}

void BM_ReplayChatViewOff(benchmark::State& state, const Replay& replay) {
    resetPeakRss();
    NoConsole console;
    NoUserList roster;
    BenchBot b(console, roster, false, replay.usersFile);
    replayTwice(
        state, b, replay, [&](std::string_view chunk) { b.bnet.injectData(chunk); }, [] {});
}

void BM_ReplayChatViewOn(benchmark::State& state, const Replay& replay) {
    resetPeakRss();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* chat = new ui::ChatView(&window);
    auto* users = new ui::UserList(&window);
    layout->addWidget(chat, 1);
    layout->addWidget(users);
    window.resize(760, 463);
    window.show();
    QCoreApplication::processEvents();
    BenchBot b(*chat, *users, true, replay.usersFile);
    QCoreApplication::processEvents();
    PaintCounter paints(*chat->viewport());
    replayTwice(
        state, b, replay,
        [&](std::string_view chunk) {
            b.bnet.injectData(chunk);
            paints.turn();
        },
        [&] {
            // The last frame's changes would wait for the frame timer.
            chat->flush();
            users->flush();
            paints.turn();
        });
    state.counters["paints/turn"] =
        paints.turns() == 0 ? 0.0
                            : static_cast<double>(paints.paints()) / static_cast<double>(paints.turns());
    state.counters["max_paints_in_a_turn"] = static_cast<double>(paints.mostInOneTurn());
}

}  // namespace
}  // namespace quarvel::bench

int main(int argc, char** argv) {
    // The chat view needs a desktop; the offscreen one draws into memory.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const quarvel::bench::Replay replay = quarvel::bench::makeReplay();
    benchmark::RegisterBenchmark("BM_ReplayChatViewOff", quarvel::bench::BM_ReplayChatViewOff, replay)
        ->Arg(quarvel::bench::kSegment)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReplayChatViewOn", quarvel::bench::BM_ReplayChatViewOn, replay)
        ->Arg(quarvel::bench::kSegment)
        ->Arg(quarvel::bench::kBusySocketRead)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
