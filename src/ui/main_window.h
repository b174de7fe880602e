// The main window (frmMain): chat view, the right-hand column with the user and clan lists, the input line,
// the menu bar, the tray icon and the window's keys; and the Desktop the core talks to.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>

#include "clan/clan_actions.h"
#include "core/ports/desktop.h"
#include "ui/splash_window.h"

class QAction;
class QLineEdit;
class QMenu;

namespace quarvel::ui {

class ChatView;
class ClanListView;
class HotKeyProbe;
class InputLineBox;
class TrayControl;
class UserList;

// What the window's controls do; any callback may be left empty.
struct MainWindowActions {
    // The menu bar, in its order.
    std::function<void()> quit;                          // "&Quit", and "Exit" of the tray menu
    std::function<void()> connect;                       // "&Connect", and "(Re)Connect" of the tray menu
    std::function<void()> disconnect;                    // "&Disconnect", and "Disconnect" of the tray menu
    std::function<void()> save;                          // "&Save"
    std::function<void()> reload;                        // "&Reload"
    std::function<void()> toggleChatWindow;              // "Disable Chat &GUI" / "Enable Chat &GUI"
    std::function<void()> openProfiles;                  // "S&ettings" > "&Profiles", Ctrl+P
    std::function<void()> openOptions;                   // "S&ettings" > "&Options", Ctrl+O
    std::function<void()> openUserEditor;                // "S&ettings" > "&User DB", Ctrl+U
    std::function<void()> openBotFolder;                 // "&Edit Files" > "Open Bot &Folder"
    std::function<void(std::string fileName)> editFile;  // "Edit Settings.ini" ... "Edit Ranks.txt"
    std::function<void()> reloadConfig;                  // "Reload Config File"
    std::function<void()> reloadSettings;                // "Reload Settings File"
    std::function<void()> reloadUsers;                   // "Reload Users File"
    std::function<void()> reloadSafelist;                // "Reload SafeList"
    std::function<void()> reloadShitlist;                // "Reload ShitList/Tags"
    std::function<void()> reloadScripts;                 // "Reload Script Files", and Ctrl+S
    std::function<void()> openAbout;                     // "&About" > "&About"
    std::function<void()> readMe;                        // "&ReadMe"
    std::function<void()> news;                          // "Get &News"
    // "Rock Paper Scissors!": the item is disabled while this is empty.
    std::function<void()> rockPaperScissors;

    // Keys seen before the focused control.
    std::function<void()> toggleLock;         // Ctrl+L
    std::function<void()> toggleJoinLeave;    // Ctrl+J
    std::function<uint8_t()> hideKey;         // the HideKey setting, a virtual-key code
    std::function<void()> hideWindow;         // Ctrl+Shift+HideKey while visible, "Hide Bot" of the tray
    std::function<void()> hideProfileWindow;  // with it, when the profile window is open

    // The input line: Enter (the script event first) and the lines of a multi-line paste (without it),
    // both in Windows-1252; the last whisperer for "/r ".
    std::function<void(std::string)> inputLine;
    std::function<void(std::string)> pasteLine;
    std::function<std::string()> lastWhisperer;

    // The user list's popup, on the selected user's name.
    std::function<void(std::string command)> consoleCommand;
    std::function<void(std::string name)> wc3Invite;
    std::function<void(std::string name, Ladder ladder)> webProfile;
    std::function<void(std::string name)> addFriend;
    // The channel tab's heading: the channel's name and its user count.
    std::function<std::string()> channelHeading;

    // The clan list's popup, on the member at a row of the list.
    std::function<void(size_t row)> clanPromote;
    std::function<void(size_t row)> clanDemote;
    std::function<void(size_t row)> clanRemove;
    std::function<void(size_t row, Ladder ladder)> clanWebProfile;

    std::function<void()> shown;         // once, queued after the window is first shown
    std::function<void()> splashClosed;  // queued, each time a splash window closes
    std::function<void()> close;         // once, when the window closes: the shutdown
};

class MainWindow : public QMainWindow, public Desktop {
    Q_OBJECT

  public:
    static constexpr int kChatWidth = 760;  // 11400 x 6945 twips
    static constexpr int kChatHeight = 463;
    static constexpr int kOpsOnlyWidth = 592;  // 8880 twips
    // The two web-site items of the "&About" menu.
    static constexpr const char* kWebSite = "https://quarvel.net/";
    static constexpr const char* kScriptsSite = "https://quarvel.net/scripts/";

    explicit MainWindow(AppVersion version, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setActions(MainWindowActions actions);
    // The keyboard as the X server sees it, for the hide hot key under layouts where Shift changes the
    // key Qt reports; without it the key Qt reports decides.
    void setHotKeyProbe(const HotKeyProbe* probe) { hotKeyProbe_ = probe; }
    // Whether minimising goes to the tray; the desktop's answer unless told otherwise.
    void setTrayAvailable(bool available) { trayAvailable_ = available; }

    [[nodiscard]] ChatView& chatView() { return *chatView_; }
    // The right-hand column; the roster view renders into its channel list.
    [[nodiscard]] UserList& userList() { return *userList_; }
    [[nodiscard]] ClanListView& clanList();
    [[nodiscard]] InputLineBox& inputCombo() { return *inputLine_; }
    [[nodiscard]] QLineEdit& inputLine();
    [[nodiscard]] QAction& chatWindowAction() { return *chatWindowAction_; }
    [[nodiscard]] TrayControl& tray() { return *tray_; }
    [[nodiscard]] QMenu& trayMenu() { return *trayMenu_; }
    [[nodiscard]] SplashWindow* splash() const { return splash_; }

    void inputBox(const std::string& prompt, const std::string& title, const std::string& initial,
                  std::function<void(std::optional<std::string>)> answer) override;
    void yesNoBox(const std::string& question, const std::string& title,
                  std::function<void(bool yes)> answer) override;
    // Only http, https and file addresses are opened; a plain path counts as a file.
    void openAddress(const std::string& urlOrPath) override;
    // The caption, copied to the tray icon's tool tip.
    void setWindowTitle(const std::string& title) override;
    using QMainWindow::setWindowTitle;
    // Normal shows the window in its last state other than minimised; Minimised goes to the tray when
    // the desktop has one; Hidden leaves no trace but the hot key.
    void setWindowState(WindowState state) override;
    [[nodiscard]] WindowState windowState() const override;
    void showSplash() override;
    void applyChatWindowMode(bool chatMode) override;
    void applyFontSize(int points) override;
    void endProgram() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus();
    void buildTray();
    QAction* addMenuAction(QWidget* menu, const QString& text,
                           std::function<void()> MainWindowActions::*action);
    void run(std::function<void()> MainWindowActions::*action);
    [[nodiscard]] bool isHideKeyPress(const QKeyEvent& event) const;
    // The window's own keys arriving as key presses (the focused control kept them from the shortcuts).
    bool windowKey(const QKeyEvent& event);
    void hideByHotKey();
    void restoreFromTray();
    void trayHide();

    AppVersion version_;
    MainWindowActions actions_;
    ChatView* chatView_ = nullptr;
    UserList* userList_ = nullptr;
    InputLineBox* inputLine_ = nullptr;
    QAction* chatWindowAction_ = nullptr;
    QAction* rpsAction_ = nullptr;
    TrayControl* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    const HotKeyProbe* hotKeyProbe_ = nullptr;
    QPointer<SplashWindow> splash_;
    Qt::WindowStates mlWindowState_ = Qt::WindowNoState;
    bool trayAvailable_ = false;
    bool inTray_ = false;
    bool shownOnce_ = false;
    bool closedOnce_ = false;
};

// Turns a path or address into what QDesktopServices may open: http, https or a local file; empty otherwise.
[[nodiscard]] QUrl openableUrl(const QString& urlOrPath);

}  // namespace quarvel::ui
