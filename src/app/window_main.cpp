// The program with the window: one Bot on the Qt bindings of its ports, in the bot folder. `quarvel`
// starts it when a window is wanted.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/bot.h"
#include "app/desktop_bot.h"
#include "app/signal_relay.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    // The window hides into the tray or by the hot key; the program ends only through its own shutdown.
    QApplication::setQuitOnLastWindowClosed(false);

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

    quarvel::DesktopBot desktop(std::filesystem::path(QDir(folder).absolutePath().toStdString()),
                                std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()),
                                std::cerr);
    quarvel::ui::MainWindow& window = desktop.window();
    quarvel::Bot& bot = desktop.bot();

    // SIGTERM and SIGINT close the window like its close button, so the bot saves before it ends.
    quarvel::SignalRelay relay([&window](int) { window.close(); });
    relay.watch({SIGTERM, SIGINT});
    // The desktop's logout: save everything now; closing the window then ends the bot as usual.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&bot](QSessionManager&) { bot.logoutSave(); });

    desktop.start();
    const int result = app.exec();
    bot.shutdown();  // a no-op when the window's close already ran it
    return result;
}
