// The main window's menu bar, its tray menu and the keys it handles itself.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "core/settings_file.h"
#include "moderation/stored_lists.h"
#include "ui/main_window.h"
#include "ui/tray_control.h"
#include "users/rank_table.h"
#include "users/users_file.h"

namespace quarvel::ui {
namespace {

// Pairs a key combination with a pointer to a member of MainWindowActions. One table then drives
// both the shortcuts shown in the menus and the dispatch in windowKey().
struct WindowKey {
    QKeyCombination keys;
    std::function<void()> MainWindowActions::*action;
};

// Keys with a menu item show it there; all of them act from anywhere in the window.
const WindowKey kWindowKeys[] = {
    {Qt::CTRL | Qt::Key_P, &MainWindowActions::openProfiles},
    {Qt::CTRL | Qt::Key_O, &MainWindowActions::openOptions},
    {Qt::CTRL | Qt::Key_U, &MainWindowActions::openUserEditor},
    {Qt::CTRL | Qt::Key_J, &MainWindowActions::toggleJoinLeave},
    {Qt::CTRL | Qt::Key_L, &MainWindowActions::toggleLock},
    {Qt::CTRL | Qt::Key_S, &MainWindowActions::reloadScripts},
};

// One item of the "&Edit Files" submenu: its caption and the file name handed to editFile.
struct EditItem {
    const char* caption;
    std::string_view file;
};

// Each entry becomes one menu item, in table order, between the two separators of "&Edit Files".
const EditItem kEditItems[] = {
    {"Edit Settings.ini", kSettingsFile}, {"Edit Users.txt", kUsersFile},
    {"Edit Safelist.txt", kSafelistFile}, {"Edit Tagbans.txt", kTagbansFile},
    {"Edit Banlist.txt", kShitlistFile},  {"Edit Ranks.txt", kRanksFile},
};

}  // namespace

// Items are added in display order. The first six are plain actions on the bar itself rather than
// drop-down menus.
void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    addMenuAction(bar, QStringLiteral("&Quit"), &MainWindowActions::quit);
    addMenuAction(bar, QStringLiteral("&Connect"), &MainWindowActions::connect);
    addMenuAction(bar, QStringLiteral("&Disconnect"), &MainWindowActions::disconnect);
    addMenuAction(bar, QStringLiteral("&Save"), &MainWindowActions::save);
    addMenuAction(bar, QStringLiteral("&Reload"), &MainWindowActions::reload);
    // The toggle's action is kept so that chatWindowAction() can hand it to other code.
    chatWindowAction_ =
        addMenuAction(bar, QStringLiteral("Disable Chat &GUI"), &MainWindowActions::toggleChatWindow);

    QMenu* settings = bar->addMenu(QStringLiteral("S&ettings"));
    // The action's shortcut is found by comparing member pointers against kWindowKeys; for
    // example, openProfiles matches Ctrl+P. An action with no entry gets no shortcut.
    const auto withKeys = [this](QMenu* menu, const QString& text,
                                 std::function<void()> MainWindowActions::*action) {
        QAction* item = addMenuAction(menu, text, action);
        for (const WindowKey& key : kWindowKeys)
            if (key.action == action) item->setShortcut(QKeySequence(key.keys));
        // The window's key filter runs these keys wherever the focus is; the menu only shows them.
        item->setShortcutContext(Qt::WidgetShortcut);
        return item;
    };
    withKeys(settings, QStringLiteral("&Profiles"), &MainWindowActions::openProfiles);
    withKeys(settings, QStringLiteral("&Options"), &MainWindowActions::openOptions);
    withKeys(settings, QStringLiteral("&User DB"), &MainWindowActions::openUserEditor);
    QMenu* files = settings->addMenu(QStringLiteral("&Edit Files"));
    addMenuAction(files, QStringLiteral("Open Bot &Folder"), &MainWindowActions::openBotFolder);
    files->addSeparator();
    for (const EditItem& item : kEditItems) {
        // The file name is copied into an owned string so the lambda does not depend on the
        // table's view.
        const std::string file(item.file);
        connect(files->addAction(QString::fromLatin1(item.caption)), &QAction::triggered, this, [this, file] {
            // The callback is copied before the call; if editFile is empty, the item does nothing.
            if (const auto edit = actions_.editFile) edit(file);
        });
    }
    files->addSeparator();
    addMenuAction(files, QStringLiteral("Reload Config File"), &MainWindowActions::reloadConfig);
    addMenuAction(files, QStringLiteral("Reload Settings File"), &MainWindowActions::reloadSettings);
    addMenuAction(files, QStringLiteral("Reload Users File"), &MainWindowActions::reloadUsers);
    addMenuAction(files, QStringLiteral("Reload SafeList"), &MainWindowActions::reloadSafelist);
    addMenuAction(files, QStringLiteral("Reload ShitList/Tags"), &MainWindowActions::reloadShitlist);
    addMenuAction(files, QStringLiteral("Reload Script Files"), &MainWindowActions::reloadScripts);

    QMenu* about = bar->addMenu(QStringLiteral("&About"));
    addMenuAction(about, QStringLiteral("&About"), &MainWindowActions::openAbout);
    addMenuAction(about, QStringLiteral("&ReadMe"), &MainWindowActions::readMe);
    addMenuAction(about, QStringLiteral("Get &News"), &MainWindowActions::news);
    about->addSeparator();
    // Both site items go through openAddress(), so they follow the same http, https and file rule
    // as every other address.
    connect(about->addAction(QStringLiteral("Quarvel &Web Site")), &QAction::triggered, this,
            [this] { openAddress(kWebSite); });
    connect(about->addAction(QStringLiteral("Quarvel &Scripts")), &QAction::triggered, this,
            [this] { openAddress(kScriptsSite); });
    about->addSeparator();
    rpsAction_ =
        addMenuAction(about, QStringLiteral("Rock Paper Scissors!"), &MainWindowActions::rockPaperScissors);
    // The item starts disabled whatever the callbacks are. rpsAction_ keeps it for the rest of the
    // class to change.
    rpsAction_->setEnabled(false);
}

void MainWindow::buildTray() {
    tray_ = new TrayControl(windowIcon(), false, this);
    trayMenu_ = new QMenu(this);
    addMenuAction(trayMenu_, QStringLiteral("(Re)Connect"), &MainWindowActions::connect);
    addMenuAction(trayMenu_, QStringLiteral("Disconnect"), &MainWindowActions::disconnect);
    trayMenu_->addSeparator();
    // The hide item calls trayHide() directly instead of a MainWindowActions member, so it works
    // even when no callbacks are set.
    connect(trayMenu_->addAction(QStringLiteral("Hide Bot(Ctrl+Shift+#)")), &QAction::triggered, this,
            &MainWindow::trayHide);
    trayMenu_->addSeparator();
    addMenuAction(trayMenu_, QStringLiteral("Exit"), &MainWindowActions::quit);
    tray_->setMenu(trayMenu_);
    // Three handlers are given. The first restores the window only for button 1 and only while it
    // is in the tray. The second is left empty. The third restores from the tray if needed and
    // then shows the window in every case.
    tray_->setEvents({[this](int button) {
                          if (button == 1 && inTray_) restoreFromTray();
                      },
                      {},
                      [this] {
                          if (inTray_) restoreFromTray();
                          show();
                      }});
}

// The whole combination, modifiers included, must match, so Ctrl+Shift+P does not count as Ctrl+P.
// The first match runs, and returning true tells the caller the key was consumed.
bool MainWindow::windowKey(const QKeyEvent& event) {
    const QKeyCombination pressed = event.keyCombination();
    for (const WindowKey& key : kWindowKeys) {
        if (key.keys == pressed) {
            run(key.action);
            return true;
        }
    }
    return false;
}

}  // namespace quarvel::ui
