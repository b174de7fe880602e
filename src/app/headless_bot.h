// The bot without a window: the Qt bindings of the ports (QtCore and QtNetwork only), the console on
// standard output and on the control socket, lines typed on standard input or in an attached terminal.
// Needs a QCoreApplication.
#pragma once

#include <QSocketNotifier>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/bot.h"
#include "app/control_server.h"
#include "app/headless_desktop.h"
#include "app/qt_clock.h"
#include "app/qt_host_lookup.h"
#include "app/qt_http.h"
#include "app/qt_timers.h"
#include "app/qt_transport.h"
#include "app/terminal_console.h"
#include "scripting/process_script_engine.h"

namespace quarvel {

// No user list beside the console.
class NoRosterView : public RosterViewSink {
  public:
    void insert(size_t, std::string_view, int, std::string_view) override {}
    void remove(size_t) override {}
    void clear() override {}
    void setHeading(std::string_view) override {}
    [[nodiscard]] bool listShown() const override { return false; }
};

class HeadlessBot {
  public:
    struct Options {
        bool colour = false;      // 24-bit colours on standard output
        uint16_t serverPort = 0;  // 0: the chat server's usual port
        std::filesystem::path scriptHost;  // the script-host program
    };
    HeadlessBot(const std::filesystem::path& folder, Options options, std::ostream& errors);
    ~HeadlessBot();
    HeadlessBot(const HeadlessBot&) = delete;
    HeadlessBot& operator=(const HeadlessBot&) = delete;

    // Opens the control socket, then runs the load step; false (with the reason on `errors`) when another
    // bot has the folder, before any of its files is touched.
    [[nodiscard]] bool start();
    // Reads lines from `fd` until it ends; the bot runs on after that.
    void readInput(int fd);
    // A line typed by the owner, in UTF-8: the window's input line path.
    void typed(const std::string& utf8Line);

    [[nodiscard]] Bot& bot() { return bot_; }

  private:
    void writeOut(const std::string& text);
    void onInput();

    std::filesystem::path folder_;
    std::ostream& errors_;
    QtClock clock_;
    QtTimers timers_;
    QtHttp http_;
    QtTransport bnet_;
    QtTransport bnls_;
    QtHostLookup hostLookup_;
    ProcessScriptEngine scripts_;
    TerminalConsole console_;
    HeadlessDesktop desktop_;
    NoRosterView roster_;
    Bot bot_;
    ControlServer control_;
    std::unique_ptr<QSocketNotifier> input_;
    int inputFd_ = -1;
    std::string inputBuffer_;
    bool skippingLine_ = false;  // the rest of an overlong line is still to come
    bool stdoutOpen_ = true;
};

}  // namespace quarvel
