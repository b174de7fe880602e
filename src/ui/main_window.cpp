/*
 * Builds the main window from the chat view, the user list column and the input line, and turns
 * their events and the menus into calls on the MainWindowActions callbacks that setActions
 * installs. Each callback is read from actions_ when its event comes, so callbacks set later still
 * apply and a missing one is skipped. An application-wide event filter catches the hide hot key
 * and window keys before the focused control sees them. Minimising while a tray is available moves
 * the window into the tray and remembers the maximised or full-screen state for the restore.
 * Closing and the first show each run their callback once.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "channel/user_popup.h"
#include "core/text.h"
#include "ui/byte_text.h"
#include "ui/chat_view.h"
#include "ui/clan_list_view.h"
#include "ui/hot_key.h"
#include "ui/input_line_box.h"
#include "ui/list_items.h"
#include "ui/tray_control.h"
#include "ui/user_list.h"

// The pictures are compiled into the static ui library, whose loader the linker would otherwise drop.
static void loadWindowIcons() { Q_INIT_RESOURCE(main_icons); }

namespace quarvel::ui {
namespace {

// This is the upper bound for applyFontSize; larger sizes are ignored.
constexpr int kMaxPoints = 400;

// Runs a callback on the next pass of the event loop, if the window still exists then.
void later(QObject* context, const std::function<void()>& callback) {
    // A null callback schedules nothing. The callback is copied now, so later changes to the
    // actions do not affect it, and Qt drops the call if context is deleted first.
    if (!callback) return;
    QTimer::singleShot(0, context, [callback] { callback(); });
}

// Qt names letters and digits by their upper-case character and the function keys by number, as the
// virtual-key codes do.
// The number row's digit keys: X11 and Wayland give them the same key codes on every layout.
constexpr quint32 kDigitOneScanCode = 10;  // 1..9 are 10..18, 0 is 19

// What Shift makes of the digits on the common keyboard, for desktops where no probe can read the keys.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Tells whether a key event is the hide key. Example: digit 3 matches Qt key '3', the '#' that
// Shift gives it, or scan code 12, and digit 0 matches scan code 19. Letters compare with Qt's
// upper-case key codes, and 0x70-0x87 compare with F1-F24, so 0x7B is F12. Any other code gives
// false here.
bool sameKey(const QKeyEvent& event, uint8_t virtualKey) {
    const int qtKey = event.key();
    if (virtualKey >= '0' && virtualKey <= '9') {
        const int digit = virtualKey - '0';
        const quint32 scanCode = digit == 0 ? kDigitOneScanCode + 9 : kDigitOneScanCode + digit - 1;
        return qtKey == virtualKey || qtKey == kShiftedDigits[digit] || event.nativeScanCode() == scanCode;
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z') return qtKey == virtualKey;
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return qtKey == Qt::Key_F1 + (virtualKey - 0x70);
    return false;
}

}  // namespace

QUrl openableUrl(const QString& urlOrPath) {
    const QString text = urlOrPath.trimmed();
    if (text.isEmpty()) return {};
    QUrl url;
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        url = QUrl(text, QUrl::StrictMode);
    } else if (text.contains(QLatin1String("://"))) {
        return {};
    } else {
        url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("file"))) {
        return {};
    }
    if (scheme != QLatin1String("file") && url.host().isEmpty()) return {};
    return url;
}

MainWindow::MainWindow(AppVersion version, QWidget* parent)
    : QMainWindow(parent), version_(version), trayAvailable_(TrayControl::available()) {
    loadWindowIcons();
    QMainWindow::setWindowTitle(QStringLiteral("Quarvel - "));
    setWindowIcon(svgIcon(QStringLiteral(":/main/quarvel.svg"), 32));

    auto* central = new QWidget(this);
    QPalette black = central->palette();
    black.setColor(QPalette::Window, Qt::black);
    central->setPalette(black);
    central->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The chat view takes the free space, the column at its right keeps its width; the input line spans
    // both.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    chatView_ = new ChatView(central);
    chatView_->setObjectName(QStringLiteral("txtChat"));
    chatView_->setFocusPolicy(Qt::ClickFocus);
    top->addWidget(chatView_, 1);
    userList_ = new UserList(central);
    top->addWidget(userList_);
    layout->addLayout(top, 1);
    inputLine_ = new InputLineBox(central);
    layout->addWidget(inputLine_);
    setCentralWidget(central);

    inputLine_->setActions(
        {[this](std::string line) {
             if (actions_.inputLine) actions_.inputLine(std::move(line));
         },
         [this](std::string line) {
             if (actions_.pasteLine) actions_.pasteLine(std::move(line));
         },
         [this] { return actions_.lastWhisperer ? actions_.lastWhisperer() : std::string(); }});
    userList_->setActions({[this](std::string command) {
                               if (actions_.consoleCommand) actions_.consoleCommand(std::move(command));
                           },
                           [this](std::string name) {
                               // The chosen user's name and what is already typed are turned into
                               // a whisper line by whisperInput. The line is kept as bytes so the
                               // name is sent as it came.
                               inputLine_->setBytes(whisperInput(name, inputLine_->bytes()));
                               inputLine_->focusAtEnd();
                           },
                           [this](std::string name) {
                               if (actions_.wc3Invite) actions_.wc3Invite(std::move(name));
                           },
                           [this](std::string name, Ladder ladder) {
                               if (actions_.webProfile) actions_.webProfile(std::move(name), ladder);
                           },
                           [this](std::string name) {
                               if (actions_.addFriend) actions_.addFriend(std::move(name));
                           },
                           [this](std::string name) { inputLine_->appendBytes(name); }});
    userList_->setChannelHeading(
        [this] { return actions_.channelHeading ? actions_.channelHeading() : std::string(); });
    clanList().setActions({[this](size_t row) {
                               if (actions_.clanPromote) actions_.clanPromote(row);
                           },
                           [this](size_t row) {
                               if (actions_.clanDemote) actions_.clanDemote(row);
                           },
                           [this](size_t row) {
                               if (actions_.clanRemove) actions_.clanRemove(row);
                           },
                           [this](size_t row, Ladder ladder) {
                               if (actions_.clanWebProfile) actions_.clanWebProfile(row, ladder);
                           }});

    // Tab goes from the input line through the strip and the list shown back to the input line; the chat
    // view takes the focus only when clicked, to select and copy.
    setTabOrder(inputLine_, &userList_->tabs());
    setTabOrder(&userList_->clanList(), inputLine_);

    buildMenus();
    buildTray();
    // Keys reach the window before the control that has the focus.
    qApp->installEventFilter(this);

    resize(kChatWidth, kChatHeight);
    // Centres the window on the screen's free area; without a screen it stays where the system
    // puts it.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    inputLine_->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::setActions(MainWindowActions actions) {
    actions_ = std::move(actions);
    // The menu item is enabled only while a rock-paper-scissors callback is set.
    rpsAction_->setEnabled(static_cast<bool>(actions_.rockPaperScissors));
}

ClanListView& MainWindow::clanList() { return userList_->clanList(); }

QLineEdit& MainWindow::inputLine() { return *inputLine_->lineEdit(); }

// The member pointer is resolved through run on each trigger, so the item follows whatever
// callbacks setActions installed last.
QAction* MainWindow::addMenuAction(QWidget* menu, const QString& text,
                                   std::function<void()> MainWindowActions::*action) {
    QAction* item = new QAction(text, menu);
    menu->addAction(item);
    connect(item, &QAction::triggered, this, [this, action] { run(action); });
    return item;
}

void MainWindow::run(std::function<void()> MainWindowActions::*action) {
    // A copy: the callback may replace the actions.
    const auto callback = actions_.*action;
    if (callback) callback();
}

// Ctrl and Shift must both be held; other modifiers are masked out and do not matter. The hide key
// is read from the actions on each press. The probe is asked only when sameKey fails, and only if
// a probe exists.
bool MainWindow::isHideKeyPress(const QKeyEvent& event) const {
    const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (held != (Qt::ControlModifier | Qt::ShiftModifier) || !actions_.hideKey) return false;
    const uint8_t key = actions_.hideKey();
    if (sameKey(event, key)) return true;
    // Shift turns the number row into symbols: ask the keyboard which keys are down.
    return hotKeyProbe_ && hotKeyProbe_->hotKeyDown(key);
}

// Only key presses on widgets inside this window are looked at. The hide key is checked before
// windowKey, and whichever takes the key stops it from reaching the focused control.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isHideKeyPress(key)) {
            hideByHotKey();
            return true;
        }
        if (windowKey(key)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::hideByHotKey() {
    // A hidden window ignores the hot key; otherwise both the window and the profile window are
    // hidden through their actions.
    if (!isVisible()) return;
    run(&MainWindowActions::hideWindow);
    run(&MainWindowActions::hideProfileWindow);
}

// The answer comes later through the callback: the typed text as bytes on OK, or nullopt on Cancel
// or close. The dialog deletes itself once closed.
void MainWindow::inputBox(const std::string& prompt, const std::string& title, const std::string& initial,
                          std::function<void(std::optional<std::string>)> answer) {
    auto* dialog = new QInputDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(fromBytes(title));
    dialog->setLabelText(fromBytes(prompt));
    // A label guesses rich text from the text itself; prompts may quote chat users.
    for (QLabel* label : dialog->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    dialog->setTextValue(fromBytes(initial));
    connect(dialog, &QDialog::finished, this, [dialog, answer = std::move(answer)](int result) {
        if (!answer) return;
        if (result == QDialog::Accepted) {
            answer(toBytes(dialog->textValue()));
        } else {
            answer(std::nullopt);
        }
    });
    // Non-modal: the window stays usable while the question waits for its answer.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

void MainWindow::yesNoBox(const std::string& question, const std::string& title,
                          std::function<void(bool yes)> answer) {
    auto* box = new QMessageBox(QMessageBox::Question, fromBytes(title), fromBytes(question),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setEscapeButton(QMessageBox::No);
    // The answer is yes only when the Yes button was clicked; Escape clicks No.
    connect(box, &QDialog::finished, this, [box, answer = std::move(answer)](int) {
        if (answer) answer(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void MainWindow::openAddress(const std::string& urlOrPath) {
    // An address that openableUrl refuses is dropped without a message.
    const QUrl url = openableUrl(fromBytes(urlOrPath));
    if (url.isValid()) QDesktopServices::openUrl(url);
}

void MainWindow::setWindowTitle(const std::string& title) {
    QMainWindow::setWindowTitle(fromBytes(title));
    tray_->setToolTipText(windowTitle());
}

// Normal restores the window from the tray when it is there. Otherwise it shows the window with
// its remembered maximised or full-screen flags and brings it to the front.
void MainWindow::setWindowState(WindowState state) {
    switch (state) {
        case WindowState::Normal:
            if (inTray_) {
                restoreFromTray();
                break;
            }
            QWidget::setWindowState(mlWindowState_);
            show();
            raise();
            activateWindow();
            break;
        case WindowState::Minimised:
            showMinimized();
            break;
        case WindowState::Hidden:
            hide();
            break;
    }
}

WindowState MainWindow::windowState() const {
    // In the tray the window is hidden, yet it reports Minimised rather than Hidden.
    if (inTray_) return WindowState::Minimised;
    if (!isVisible()) return WindowState::Hidden;
    if (isMinimized()) return WindowState::Minimised;
    return WindowState::Normal;
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (!isMinimized()) {
        // Only the maximised and full-screen flags are kept for the next restore, and a minimise
        // leaves them as they were.
        mlWindowState_ = QWidget::windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        return;
    }
    // Without a tray the window stays minimised in the task bar: hidden, nothing could bring it back.
    if (!trayAvailable_ || inTray_) return;
    inTray_ = true;
    tray_->setToolTipText(windowTitle());
    tray_->setEnabled(true);
    // The hide waits for the next pass of the event loop. If the window was restored in the
    // meantime, inTray_ is false and the window stays shown.
    QTimer::singleShot(0, this, [this] {
        if (inTray_) hide();
    });
}

void MainWindow::restoreFromTray() {
    // Clearing inTray_ lets the next minimise put the window into the tray again, because
    // changeEvent skips that step while inTray_ is set.
    tray_->setEnabled(false);
    inTray_ = false;
    QWidget::setWindowState(mlWindowState_);
    show();
    raise();
    activateWindow();
    inputLine_->setFocus();
}

void MainWindow::trayHide() {
    // Leaves the tray state first, so the remembered window state is set back before the two hide
    // actions run.
    if (inTray_) {
        tray_->setEnabled(false);
        inTray_ = false;
        QWidget::setWindowState(mlWindowState_);
    }
    run(&MainWindowActions::hideWindow);
    run(&MainWindowActions::hideProfileWindow);
}

void MainWindow::showSplash() {
    // The splash is built once and reused. Its close callback passes splashClosed to the next loop
    // pass, reading it at the moment the splash closes.
    if (!splash_) {
        splash_ = new SplashWindow(version_, this);
        splash_->setClosedCallback([this] { later(this, actions_.splashClosed); });
    }
    // The splash is centred over the main window each time it is shown.
    splash_->move(geometry().center() - splash_->rect().center());
    splash_->show();
    splash_->raise();
    splash_->activateWindow();
    splash_->setFocus();
}

void MainWindow::applyChatWindowMode(bool chatMode) {
    chatView_->setVisible(chatMode);
    inputLine_->setVisible(chatMode);
    userList_->setVisible(chatMode);
    if (chatMode) {
        // Chat mode lifts the fixed size that the other mode sets and goes back to the default
        // chat size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(kChatWidth, kChatHeight);
        chatWindowAction_->setText(QStringLiteral("Disable Chat &GUI"));
    } else {
        // Only the menu bar is left in the client area; the window manager adds the title bar.
        setFixedSize(kOpsOnlyWidth, menuBar()->sizeHint().height());
        chatWindowAction_->setText(QStringLiteral("Enable Chat &GUI"));
    }
}

void MainWindow::applyFontSize(int points) {
    // Example: 12 sets 12 points on the input line and on the list, while 0 or 401 changes
    // nothing.
    if (points <= 0 || points > kMaxPoints) return;
    QFont f = inputLine_->font();
    f.setPointSize(points);
    inputLine_->setFont(f);
    userList_->setListFontSize(points);
}

// The exit is posted, so the handler that asked for it finishes before the loop ends.
void MainWindow::endProgram() {
    // exit(), not quit(): Qt 6's quit() closes the windows first, which would run the shutdown again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The shown action runs only once, on the loop pass after the first show.
    if (shownOnce_) return;
    shownOnce_ = true;
    QTimer::singleShot(0, this, [this] {
        if (actions_.shown) actions_.shown();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // The event is always accepted, and a second close does nothing more, so the close action runs
    // only once.
    if (closedOnce_) return;
    closedOnce_ = true;
    tray_->setEnabled(false);
    if (splash_) splash_->close();
    if (actions_.close) {
        const auto callback = actions_.close;
        callback();
    }
}

}  // namespace quarvel::ui
