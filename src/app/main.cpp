// The program: one Bot on the Qt bindings of its ports, in the bot folder.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/bot.h"
#include "app/qt_clock.h"
#include "app/qt_host_lookup.h"
#include "app/qt_http.h"
#include "app/qt_timers.h"
#include "app/qt_transport.h"
#include "scripting/qjs_script_engine.h"
#include "ui/chat_view.h"
#include "ui/hot_key.h"
#include "ui/main_window.h"
#include "ui/user_list.h"

namespace {

// SIGTERM and SIGINT close the window like its close button, so the bot saves before it ends.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    (void)!write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Channel-operator bot for Battle.net chat"));
    parser.addHelpOption();
    const QCommandLineOption folderOption(
        QStringLiteral("folder"),
        QStringLiteral("Keep the bot's files in <dir> instead of the program's folder."),
        QStringLiteral("dir"));
    parser.addOption(folderOption);
    parser.process(app);

    const QString folder =
        parser.isSet(folderOption) ? parser.value(folderOption) : QCoreApplication::applicationDirPath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "quarvel: cannot create the bot folder %s\n", folder.toLocal8Bit().constData());
        return 1;
    }

    quarvel::QtClock clock;
    quarvel::QtTimers timers;
    quarvel::QtHttp http;
    quarvel::QtTransport bnet;
    quarvel::QtTransport bnls;
    quarvel::QtHostLookup hostLookup;
    quarvel::QjsScriptEngine scripts;
    quarvel::ui::MainWindow window(
        {quarvel::Bot::kVersionMajor, quarvel::Bot::kVersionMinor, quarvel::Bot::kVersionRevision});
    quarvel::Bot bot(quarvel::BotPorts{clock, timers, window.chatView(), window, http, bnet, bnls, hostLookup,
                                       window.userList(), std::cerr, scripts},
                     std::filesystem::path(QDir(folder).absolutePath().toStdString()));

    quarvel::ui::HotKeyProbe hotKey;
    if (hotKey.available()) bot.setHotKeyProbe([&hotKey](uint8_t key) { return hotKey.hotKeyDown(key); });

    quarvel::ui::MainWindowActions actions;
    actions.reload = [&] { bot.mnuReloadAll(); };
    actions.save = [&] { bot.mnuSaveAll(); };
    actions.reloadSafelist = [&] { bot.mnuReloadSafelist(); };
    actions.reloadShitlist = [&] { bot.mnuReloadShitlist(); };
    actions.news = [&] { bot.getNewsFromInet(); };
    actions.toggleChatWindow = [&] { bot.toggleChatWindow(); };
    actions.quit = [&] { bot.mnuQuit(); };
    actions.connect = [&] { bot.mnuConnect(); };
    actions.disconnect = [&] { bot.mnuDisconnect(); };
    actions.toggleLock = [&] { bot.toggleChatLock(); };
    actions.inputLine = [&](std::string line) { bot.inputLine(line); };
    actions.shown = [&] { bot.onMainWindowShown(); };
    actions.splashClosed = [&] { bot.onMainWindowShown(); };
    // Whatever closes the window (its button, a signal, logout) saves and ends the program, hidden or not.
    actions.close = [&] { bot.windowClosed(); };
    window.setActions(actions);

    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
            char byte;
            (void)!read(signalPipe[0], &byte, 1);
            window.close();
        });
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    // The desktop's logout: save everything now; closing the window then ends the bot as usual.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&bot](QSessionManager&) { bot.logoutSave(); });

    window.resize(quarvel::ui::MainWindow::kChatWidth, quarvel::ui::MainWindow::kChatHeight);
    bot.Load();
    if (bot.settings().StartStatus != 1 && bot.settings().StartStatus != 2) {
        window.show();
        // The splash was shown during the load step; it stays on top and keeps the focus.
        if (auto* splash = window.splash()) {
            splash->raise();
            splash->activateWindow();
        }
    }
    const int result = app.exec();
    bot.shutdown();  // a no-op when the window's close already ran it
    return result;
}
