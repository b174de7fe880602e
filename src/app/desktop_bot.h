// The bot with its whole desktop interface: the Qt bindings of the ports, the main window with its tray
// icon and clan list, and one Bot, wired together. The program runs one; the memory bench starts one in
// an empty folder.
#pragma once

#include <QPointer>
#include <filesystem>
#include <iosfwd>
#include <memory>

#include "app/bot.h"
#include "app/mpris_player.h"
#include "app/qt_clock.h"
#include "app/qt_host_lookup.h"
#include "app/qt_http.h"
#include "app/qt_timers.h"
#include "app/qt_transport.h"
#include "scripting/qjs_script_engine.h"
#include "ui/frm_rps.h"
#include "ui/hot_key.h"
#include "ui/main_window.h"

namespace quarvel::ui {
class AboutWindow;
class OptionsWindow;
class ProfileWindow;
class UserEditorWindow;
}  // namespace quarvel::ui

namespace quarvel {

class DesktopBot {
  public:
    // `folder` holds the bot's files; `programFolder` is where the program lies (its README is looked
    // for there and above). Needs a QApplication.
    DesktopBot(const std::filesystem::path& folder, std::filesystem::path programFolder,
               std::ostream& errors);
    ~DesktopBot();
    DesktopBot(const DesktopBot&) = delete;
    DesktopBot& operator=(const DesktopBot&) = delete;

    // The start-up: the load step, then the window as the start state wants it.
    void start();

    [[nodiscard]] Bot& bot() { return bot_; }
    [[nodiscard]] ui::MainWindow& window() { return window_; }
    [[nodiscard]] ui::RpsWindowHost& gameWindow() { return gameWindow_; }

  private:
    void wireActions();
    // The other windows: one of each at a time; asking again brings the open one to the front.
    void openProfiles();
    void openOptions();
    void openUserEditor();
    void openAbout();

    std::filesystem::path programFolder_;
    QtClock clock_;
    QtTimers timers_;
    QtHttp http_;
    QtTransport bnet_;
    QtTransport bnls_;
    QtHostLookup hostLookup_;
    QjsScriptEngine scripts_;
    MprisPlayer mediaPlayer_;
    ui::MainWindow window_;
    Bot bot_;
    ui::HotKeyProbe hotKey_;
    // The game window, opened from the menu or by an invitation; gone before the bot.
    ui::RpsWindowHost gameWindow_{bot_.gameTable(), &window_};
    // Children of the main window; each deletes itself when closed.
    QPointer<ui::ProfileWindow> profileWindow_;
    QPointer<ui::OptionsWindow> optionsWindow_;
    QPointer<ui::UserEditorWindow> userEditor_;
    QPointer<ui::AboutWindow> aboutWindow_;
};

}  // namespace quarvel
