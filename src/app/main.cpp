// The program: `quarvel` runs a bot with its window, without one (--headless, or when there is no display),
// or attaches a terminal to a bot running without one (--attach). This program links QtCore and QtNetwork
// alone, so a bot without a window never loads the graphics libraries; the window is a program of its own
// (quarvel-window), started in this one's place.
#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <variant>

#include "app/attach_client.h"
#include "app/headless_bot.h"
#include "app/launch_options.h"
#include "app/signal_relay.h"
#include "app/terminal_console.h"

namespace {

constexpr int kUsageError = 2;
// The folder is another bot's: restarting cannot help (the service unit does not restart on it).
constexpr int kFolderInUse = 3;

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// A program of ours (the window, the script host): beside this one (a build folder), or in the package's
// private folder.
std::optional<std::string> companionProgram(const QString& programFolder, const QString& name) {
    for (const QString& candidate : {programFolder + QStringLiteral("/") + name,
                                     programFolder + QStringLiteral("/../lib/quarvel/") + name}) {
        if (access(candidate.toLocal8Bit().constData(), X_OK) == 0)
            return QDir::cleanPath(candidate).toLocal8Bit().toStdString();
    }
    return std::nullopt;
}

int runHeadless(const std::filesystem::path& folder, uint16_t serverPort, const QString& programFolder) {
    // A terminal or attachment that goes away must not end the bot.
    std::signal(SIGPIPE, SIG_IGN);
    // Without the script host the bot runs on and says so when it loads the scripts.
    const std::string scriptHost =
        companionProgram(programFolder, QStringLiteral("quarvel-script-host"))
            .value_or(programFolder.toStdString() + "/quarvel-script-host");
    quarvel::HeadlessBot headless(
        folder,
        {quarvel::colourWanted(STDOUT_FILENO, environment("NO_COLOR").has_value()), serverPort, scriptHost},
        std::cerr);
    quarvel::Bot& bot = headless.bot();
    // SIGINT and SIGTERM end the bot as closing the window does; SIGHUP reloads, as daemons do.
    quarvel::SignalRelay relay([&bot](int signal) {
        if (signal == SIGHUP)
            bot.mnuReloadAll();
        else
            bot.windowClosed();
    });
    relay.watch({SIGINT, SIGTERM, SIGHUP});
    if (!headless.start()) return kFolderInUse;
    headless.readInput(STDIN_FILENO);
    const int result = QCoreApplication::exec();
    bot.shutdown();  // a no-op when a signal or a command already ran it
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a window nothing needs the desktop's event loop library: Qt's own loop is leaner. The window
    // program gets the environment as it was.
    const bool ownLoop = !qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (ownLoop) qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quarvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.9.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Channel-operator bot for Battle.net chat"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption headlessOption(
        QStringLiteral("headless"), QStringLiteral("Run without a window: the console on standard output, "
                                                   "commands on standard input and on the control socket."));
    const QCommandLineOption folderOption(
        QStringLiteral("folder"), QStringLiteral("Keep the bot's files in <dir>."), QStringLiteral("dir"));
    const QCommandLineOption botOption(
        QStringLiteral("bot"), QStringLiteral("Keep the bot's files in $XDG_DATA_HOME/quarvel/<name>."),
        QStringLiteral("name"));
    const QCommandLineOption attachOption(
        QStringLiteral("attach"),
        QStringLiteral("Attach this terminal to the bot running without a window in [dir] (or the folder "
                       "--folder or --bot names); Ctrl+D detaches."));
    const QCommandLineOption portOption(
        QStringLiteral("server-port"),
        QStringLiteral("Without a window: connect to the chat server on <port> instead of 6112 (a local "
                       "test server)."),
        QStringLiteral("port"));
    parser.addOptions({headlessOption, folderOption, botOption, attachOption, portOption});
    parser.addPositionalArgument(QStringLiteral("dir"), QStringLiteral("With --attach: the bot folder."),
                                 QStringLiteral("[dir]"));
    parser.process(app);

    const bool attach = parser.isSet(attachOption);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > (attach ? 1 : 0)) {
        std::cerr << "quarvel: unexpected argument " << positional.back().toStdString() << std::endl;
        return kUsageError;
    }
    uint16_t serverPort = 0;
    if (parser.isSet(portOption)) {
        bool ok = false;
        const uint port = parser.value(portOption).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            std::cerr << "quarvel: --server-port needs a port number from 1 to 65535" << std::endl;
            return kUsageError;
        }
        serverPort = static_cast<uint16_t>(port);
    }

    const QString programFolder = QCoreApplication::applicationDirPath();
    quarvel::FolderRequest request;
    if (attach && !positional.isEmpty()) request.folder = positional.front().toStdString();
    if (parser.isSet(folderOption)) {
        if (request.folder) {
            std::cerr << "quarvel: give the folder once" << std::endl;
            return kUsageError;
        }
        request.folder = parser.value(folderOption).toStdString();
    }
    if (parser.isSet(botOption)) request.botName = parser.value(botOption).toStdString();
    request.programFolder = programFolder.toStdString();
    request.programFolderWritable = access(programFolder.toLocal8Bit().constData(), W_OK) == 0 &&
                                    !quarvel::isSystemFolder(request.programFolder);
    const auto chosen = quarvel::chooseBotFolder(request, environment);
    if (const auto* error = std::get_if<std::string>(&chosen)) {
        std::cerr << "quarvel: " << *error << std::endl;
        return kUsageError;
    }
    const std::filesystem::path folder =
        std::filesystem::absolute(std::get<std::filesystem::path>(chosen)).lexically_normal();

    if (attach)
        return quarvel::runAttached(
            folder, quarvel::colourWanted(STDOUT_FILENO, environment("NO_COLOR").has_value()), std::cerr);

    bool headless = parser.isSet(headlessOption);
    if (!headless && !quarvel::displayAvailable(environment)) {
        std::cerr << "quarvel: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset): running "
                     "without a window."
                  << std::endl;
        headless = true;
    }
    std::error_code made;
    // A folder made here is the owner's alone: it keeps passwords and keys.
    if (std::filesystem::create_directories(folder, made))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, made);
    if (made || !std::filesystem::is_directory(folder)) {
        std::cerr << "quarvel: cannot create the bot folder " << folder.string()
                  << (made ? ": " + made.message() : std::string()) << std::endl;
        return 1;
    }
    if (headless) return runHeadless(folder, serverPort, programFolder);

    const std::optional<std::string> window = companionProgram(programFolder, QStringLiteral("quarvel-window"));
    if (!window) {
        std::cerr << "quarvel: the window program quarvel-window is not installed beside "
                  << programFolder.toStdString() << "; run with --headless" << std::endl;
        return 1;
    }
    std::vector<std::string> args = {*window, "--folder", folder.string()};
    std::vector<char*> argvOut;
    for (std::string& a : args) argvOut.push_back(a.data());
    argvOut.push_back(nullptr);
    if (ownLoop) qunsetenv("QT_NO_GLIB");
    execv(argvOut[0], argvOut.data());
    std::cerr << "quarvel: cannot start " << *window << ": " << std::strerror(errno) << std::endl;
    return 1;
}
