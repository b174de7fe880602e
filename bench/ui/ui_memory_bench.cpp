// Resident memory of the whole bot with its full desktop interface, idle: the program as it starts in an
// empty folder (defaults, splash, the main window with its lists and tray), on the offscreen platform.
// Prints the figures by stage; asserts nothing. Usage: ui_memory_bench [idle seconds, default 5]
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app/desktop_bot.h"

namespace {

// A field of /proc/self/status in kB; -1 when it cannot be read.
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

// Resident memory, split into what the program allocated and the mapped files (libraries, fonts).
void report(const char* stage) {
    std::printf("%-38s %6.1f MB  (allocated %5.1f MB, files %5.1f MB)\n", stage, statusKb("VmRSS") / 1024.0,
                statusKb("RssAnon") / 1024.0, statusKb("RssFile") / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "ui_memory_bench: no temporary folder\n");
        return 1;
    }
    std::printf("platform %s, empty folder, %d s idle; goal under 40 MB resident\n",
                qPrintable(QApplication::platformName()), idleSeconds);
    report("toolkit only");
    quarvel::DesktopBot desktop(folder.path().toStdString(),
                                QCoreApplication::applicationDirPath().toStdString(), std::cerr);
    report("bot and window built");
    desktop.start();
    report("load step done");
    QTimer::singleShot(idleSeconds * 1000, &app, [] { QCoreApplication::exit(0); });
    app.exec();
    report("idle with the full interface");
    std::printf("peak resident %.1f MB\n", statusKb("VmHWM") / 1024.0);
    desktop.bot().shutdown();
    return 0;
}
