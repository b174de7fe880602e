// Memory of the program without a window, measured from outside the processes:
//  1. one idle bot in an empty folder, after <idle seconds> (default 5): resident memory (VmRSS);
//  2. <bots> bots (default 20), each logged on to its own loopback chat server: the proportional set
//     size of each (Pss of /proc/PID/smaps_rollup), which shares the common libraries out among them;
// and, for every bot, whether a Qt GUI or Widgets library is mapped (/proc/PID/maps).
// Prints the figures beside their goals; asserts nothing.
// Usage: headless_memory_bench [idle seconds] [bots]
#include <signal.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/starcraft_scenario.h"
#include "fakes/temp_folder.h"

using namespace quarvel::test;

namespace {

constexpr double kIdleGoalMb = 16;
constexpr double kPssGoalMb = 8;

// A "Key:  123 kB" field of a /proc file, in kB; -1 when absent.
long procKb(qint64 pid, const char* file, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

// The Qt graphics libraries the process has mapped, if any.
std::string graphicsLibraries(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::string line, found;
    while (std::getline(in, line))
        for (const char* lib : {"libQt6Gui", "libQt6Widgets"})
            if (line.find(lib) != std::string::npos && found.find(lib) == std::string::npos)
                found += std::string(found.empty() ? "" : ", ") + lib;
    return found;
}

std::unique_ptr<QProcess> startBot(const QStringList& arguments) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    p->setProcessEnvironment(env);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(QStringLiteral(QUARVEL_PROGRAM), QStringList{"--headless"} + arguments);
    p->waitForStarted();
    return p;
}

void stop(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    if (!p.waitForFinished(10000)) p.kill();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int bots = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

    {
        TempFolder empty;
        auto bot = startBot({"--folder", QString::fromStdString(empty.path().string())});
        QTest::qWait(idleSeconds * 1000);
        const qint64 pid = bot->processId();
        const double rss = procKb(pid, "status", "VmRSS") / 1024.0;
        std::printf(
            "idle bot, empty folder, %d s:      VmRSS %5.1f MB (goal <= %.0f MB: %s)  anon %5.1f MB  files "
            "%5.1f MB\n",
            idleSeconds, rss, kIdleGoalMb, rss <= kIdleGoalMb ? "met" : "MISSED",
            procKb(pid, "status", "RssAnon") / 1024.0, procKb(pid, "status", "RssFile") / 1024.0);
        const std::string gui = graphicsLibraries(pid);
        std::printf("graphics libraries mapped:          %s\n", gui.empty() ? "none" : gui.c_str());
        stop(*bot);
    }

    std::vector<std::unique_ptr<TempFolder>> folders;
    std::vector<std::unique_ptr<FakeBncsServer>> servers;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < bots; ++i) {
        auto& dir = *folders.emplace_back(std::make_unique<TempFolder>());
        auto& server = *servers.emplace_back(std::make_unique<FakeBncsServer>(starcraftScenario(dir)));
        dir.write("settings.ini", "[Options]\r\nGetNews=False\r\nProfile=Test.ini\r\n");
        dir.write("profiles/Test.ini", std::string("[Config]\r\nserver=127.0.0.1\r\nhome=Quarvel Test\r\n"
                                                   "autoconnect=True\r\n") +
                                           kStarcraftProfile);
        processes.push_back(startBot({"--folder", QString::fromStdString(dir.path().string()),
                                      "--server-port", QString::number(server.port())}));
    }
    const bool allOn = QTest::qWaitFor(
        [&] {
            return std::all_of(servers.begin(), servers.end(),
                               [](const auto& s) { return s->joinedChannel() == "Quarvel Test"; });
        },
        60000);
    QTest::qWait(idleSeconds * 1000);
    long pssSum = 0, pssMax = 0, rssSum = 0;
    int withGraphics = 0;
    for (const auto& p : processes) {
        const long pss = procKb(p->processId(), "smaps_rollup", "Pss");
        pssSum += pss;
        pssMax = std::max(pssMax, pss);
        rssSum += procKb(p->processId(), "status", "VmRSS");
        if (!graphicsLibraries(p->processId()).empty()) ++withGraphics;
    }
    const int loggedOn = static_cast<int>(std::count_if(
        servers.begin(), servers.end(), [](const auto& s) { return s->joinedChannel() == "Quarvel Test"; }));
    const double pssMean = pssSum / 1024.0 / bots;
    std::printf(
        "%d bots logged on at once (%d in chat%s): Pss per bot %5.1f MB mean, %5.1f MB max (goal <= %.0f MB: "
        "%s); VmRSS %5.1f MB mean\n",
        bots, loggedOn, allOn ? "" : ", NOT ALL", pssMean, pssMax / 1024.0, kPssGoalMb,
        pssMean <= kPssGoalMb ? "met" : "MISSED", rssSum / 1024.0 / bots);
    std::printf("bots with graphics libraries mapped: %d\n", withGraphics);
    for (auto& p : processes) stop(*p);
    return 0;
}
