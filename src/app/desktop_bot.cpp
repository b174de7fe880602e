/*
 * Builds the desktop program's bot: it owns the concrete ports, the main window and the Bot, and
 * passes the window's chat view as console sink, the window itself as desktop and its user list as
 * roster. After construction, wireActions routes each main-window action to a Bot call or to one
 * of the child windows, which are created on first use and then reused. start sizes the window,
 * runs the bot's load step, and shows the window unless the start status keeps it hidden.
 */
#include "app/desktop_bot.h"

#include "ui/about_window.h"
#include "ui/chat_view.h"
#include "ui/clan_list_view.h"
#include "ui/options_window.h"
#include "ui/profile_window.h"
#include "ui/user_editor_window.h"
#include "ui/user_list.h"

namespace quarvel {

DesktopBot::DesktopBot(const std::filesystem::path& folder, std::filesystem::path programFolder,
                       std::ostream& errors)
    : programFolder_(std::move(programFolder)),
      mediaPlayer_(MprisPlayer::sessionBus()),
      window_({Bot::kVersionMajor, Bot::kVersionMinor, Bot::kVersionRevision}),
      bot_(BotPorts{clock_, timers_, window_.chatView(), window_, http_, bnet_, bnls_, hostLookup_,
                    window_.userList(), errors, scripts_},
           folder, BotOptions{.extraModules = {}, .mediaPlayer = &mediaPlayer_}) {
    // Without a usable hot key no probe is set, so the bot minimises the window instead of hiding
    // it.
    if (hotKey_.available()) {
        bot_.setHotKeyProbe([this](uint8_t key) { return hotKey_.hotKeyDown(key); });
        window_.setHotKeyProbe(&hotKey_);
    }
    // The widget reads the bot's clan list model and is told of its changes; the destructor clears
    // the listener so the bot keeps no pointer to the widget.
    window_.clanList().setModel(&bot_.clanList());
    bot_.setClanListListener(&window_.clanList());
    wireActions();
}

DesktopBot::~DesktopBot() { bot_.setClanListListener(nullptr); }

void DesktopBot::wireActions() {
    // The lambdas capture a reference to the member bot_, so they are valid only while this
    // DesktopBot lives; those needing other members capture this instead.
    Bot& bot = bot_;
    ui::MainWindowActions a;
    a.quit = [&bot] { bot.mnuQuit(); };
    a.connect = [&bot] { bot.mnuConnect(); };
    a.disconnect = [&bot] { bot.mnuDisconnect(); };
    a.save = [&bot] { bot.mnuSaveAll(); };
    a.reload = [&bot] { bot.mnuReloadAll(); };
    a.toggleChatWindow = [&bot] { bot.toggleChatWindow(); };
    a.openProfiles = [this] { openProfiles(); };
    a.openOptions = [this] { openOptions(); };
    a.openUserEditor = [this] { openUserEditor(); };
    a.openAbout = [this] { openAbout(); };
    a.hideProfileWindow = [this] {
        if (profileWindow_) profileWindow_->hideIfVisible();
    };
    a.openBotFolder = [&bot] { bot.openBotFolder(); };
    a.editFile = [&bot](std::string file) { bot.editBotFile(file); };
    a.reloadConfig = [&bot] { bot.mnuReloadConfig(); };
    a.reloadSettings = [&bot] { bot.mnuReloadSettings(); };
    a.reloadUsers = [&bot] { bot.mnuReloadUsers(); };
    a.reloadSafelist = [&bot] { bot.mnuReloadSafelist(); };
    a.reloadShitlist = [&bot] { bot.mnuReloadShitlist(); };
    a.reloadScripts = [&bot] { bot.mnuReloadScripts(); };
    // ReadMe needs the program folder this object keeps, so it captures this rather than the bot.
    a.readMe = [this] { bot_.openReadMe(programFolder_); };
    a.news = [&bot] { bot.getNewsFromInet(); };
    a.rockPaperScissors = [this] { gameWindow_.open(); };

    a.toggleLock = [&bot] { bot.toggleChatLock(); };
    a.toggleJoinLeave = [&bot] { bot.toggleJoinLeaveMsg(); };
    a.hideKey = [&bot] { return bot.settings().HideKey; };
    a.hideWindow = [&bot] { bot.hideWindow(); };

    a.inputLine = [&bot](std::string line) { bot.inputLine(line); };
    a.pasteLine = [&bot](std::string line) { bot.sendLine(line); };
    a.lastWhisperer = [&bot] { return bot.lastWhisperer(); };

    a.consoleCommand = [&bot](std::string command) { bot.consoleCommand(command); };
    a.wc3Invite = [&bot](std::string name) { bot.wc3Invite(name); };
    a.webProfile = [&bot](std::string name, Ladder ladder) { bot.channelWebProfile(name, ladder); };
    a.addFriend = [&bot](std::string name) { bot.addToFriends(name); };
    a.channelHeading = [&bot] { return bot.channelHeading(); };

    a.clanPromote = [&bot](size_t row) { bot.clanPromote(row); };
    a.clanDemote = [&bot](size_t row) { bot.clanDemote(row); };
    a.clanRemove = [&bot](size_t row) { bot.clanRemove(row); };
    a.clanWebProfile = [&bot](size_t row, Ladder ladder) { bot.clanWebProfile(row, ladder); };

    // Both the first show and the splash closing call onMainWindowShown, which runs the start-up
    // tail only once, so whichever comes first triggers it.
    a.shown = [&bot] { bot.onMainWindowShown(); };
    a.splashClosed = [&bot] { bot.onMainWindowShown(); };
    // Whatever closes the window (its button, a signal, logout) saves and ends the program, hidden or not.
    a.close = [&bot] { bot.windowClosed(); };
    window_.setActions(std::move(a));
}

void DesktopBot::openProfiles() {
    // Created over the main window on the first request; each later request only presents the same
    // window.
    if (!profileWindow_) {
        Bot& bot = bot_;
        profileWindow_ = ui::ProfileWindow::openOver(
            &window_, {[&bot] { return bot.openProfileWindow(); },
                       [&bot](Profiles::Window& w, int i) { bot.profileWindowSelect(w, i); },
                       [&bot](Profiles::Window& w) { bot.profileWindowAdd(w); },
                       [&bot](Profiles::Window& w) { bot.profileWindowRemove(w); },
                       [&bot](Profiles::Window& w) { bot.profileWindowRename(w); },
                       [&bot](Profiles::Window& w) { bot.profileWindowSave(w); },
                       [&bot] { bot.profileWindowCancel(); }});
    }
    profileWindow_->present();
}

void DesktopBot::openOptions() {
    if (!optionsWindow_) {
        // The fields are read from the settings when the window is first created; saving passes
        // the edited fields to the bot.
        optionsWindow_ = ui::OptionsWindow::openOver(&window_, optionsFieldsFrom(bot_.settings()),
                                                     [this](const OptionsFields& f) { bot_.saveOptions(f); });
    }
    optionsWindow_->present();
}

void DesktopBot::openUserEditor() {
    if (!userEditor_) {
        // The editor starts from the table's rows at creation; its save hands the edited rows back
        // to saveUserEditor.
        userEditor_ = new ui::UserEditorWindow(
            bot_.userEditorRows(), [this](const std::vector<UserRow>& rows) { bot_.saveUserEditor(rows); },
            &window_);
    }
    userEditor_->present();
}

void DesktopBot::openAbout() {
    if (!aboutWindow_)
        aboutWindow_ =
            new ui::AboutWindow({Bot::kVersionMajor, Bot::kVersionMinor, Bot::kVersionRevision}, &window_);
    aboutWindow_->present();
}

void DesktopBot::start() {
    window_.resize(ui::MainWindow::kChatWidth, ui::MainWindow::kChatHeight);
    bot_.Load();
    // Start states 1 and 2 put the window in the tray or hide it during the load step.
    if (bot_.settings().StartStatus == 1 || bot_.settings().StartStatus == 2) return;
    window_.show();
    // The splash was shown during the load step; it stays on top and keeps the focus.
    if (auto* splash = window_.splash()) {
        splash->raise();
        splash->activateWindow();
    }
}

}  // namespace quarvel
