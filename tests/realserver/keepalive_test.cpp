// Five idle minutes on the real server: the keep-alive must not turn into packets bounced back and forth,
// so the server and the bot each spend under a second of CPU time. The server wakes every 20 ms even with
// nobody on it (over a second in five minutes on a busy machine), so an idle server beside it gives the
// baseline its share is measured against.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "realserver/real_server_harness.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

constexpr int kIdleMs = 5 * 60 * 1000;

// User and system CPU time of a process so far, from /proc/<pid>/stat.
double cpuSeconds(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // After the name come the state (field 3) ... utime (14) and stime (15).
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST_F(RealServerTest, FiveIdleMinutesCostUnderASecondOfCpu) {
    RealServer idle(*builtServer().prefix);
    ASSERT_TRUE(idle.start()) << idle.log();
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logOnBot(kStarcraft));
    auto watcher = observer("Watcher");

    const double server0 = cpuSeconds(server->pid());
    const double bot0 = cpuSeconds(getpid());
    const double idle0 = cpuSeconds(idle.pid());
    QTest::qWait(kIdleMs);
    const double serverCpu = cpuSeconds(server->pid()) - server0;
    const double botCpu = cpuSeconds(getpid()) - bot0;
    const double idleCpu = cpuSeconds(idle.pid()) - idle0;
    std::cout << "CPU seconds over five idle minutes: server " << serverCpu << ", bot " << botCpu
              << ", idle server " << idleCpu << std::endl;
    RecordProperty("server_cpu_ms", static_cast<int>(serverCpu * 1000));
    RecordProperty("bot_cpu_ms", static_cast<int>(botCpu * 1000));
    RecordProperty("idle_server_cpu_ms", static_cast<int>(idleCpu * 1000));

    // Still there for the others, and neither side busy.
    watcher->mark();
    bot->bot->sendLine("still here");
    EXPECT_TRUE(watcher->waitFor("\"still here\"")) << watcher->transcript() << bot->console();
    EXPECT_LT(serverCpu - idleCpu, 1.0);
    EXPECT_LT(botCpu, 1.0);
}

}  // namespace
