#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/text.h"
#include "ui/chat_view.h"
#include "ui/user_list.h"

namespace quarvel::ui {
namespace {

constexpr int kMaxPoints = 400;

QString fromBytes(const std::string& bytes) { return QString::fromUtf8(toDisplayUtf8(bytes)); }
std::string toBytes(const QString& text) { return utf8ToCp1252(text.toStdString()); }

// Runs a callback on the next pass of the event loop, if the window still exists then.
void later(QObject* context, const std::function<void()>& callback) {
    if (!callback) return;
    QTimer::singleShot(0, context, [callback] { callback(); });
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

MainWindow::MainWindow(AppVersion version, QWidget* parent) : QMainWindow(parent), version_(version) {
    QMainWindow::setWindowTitle(QStringLiteral("Quarvel - "));

    auto* central = new QWidget(this);
    QPalette black = central->palette();
    black.setColor(QPalette::Window, Qt::black);
    central->setPalette(black);
    central->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The chat view with the user list at its right; the input line spans both.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    chatView_ = new ChatView(central);
    chatView_->setFocusPolicy(Qt::ClickFocus);
    top->addWidget(chatView_, 1);
    userList_ = new UserList(central);
    top->addWidget(userList_);
    layout->addLayout(top, 1);
    inputLine_ = new QLineEdit(central);
    QPalette input = inputLine_->palette();
    input.setColor(QPalette::Base, Qt::black);
    input.setColor(QPalette::Text, Qt::white);
    inputLine_->setPalette(input);
    layout->addWidget(inputLine_);
    setCentralWidget(central);
    connect(inputLine_, &QLineEdit::returnPressed, this, &MainWindow::sendInputLine);

    QMenuBar* bar = menuBar();
    addMenuAction(bar, QStringLiteral("&Quit"), &MainWindowActions::quit);
    addMenuAction(bar, QStringLiteral("&Connect"), &MainWindowActions::connect);
    addMenuAction(bar, QStringLiteral("&Disconnect"), &MainWindowActions::disconnect);
    addMenuAction(bar, QStringLiteral("&Save"), &MainWindowActions::save);
    addMenuAction(bar, QStringLiteral("&Reload"), &MainWindowActions::reload);
    chatWindowAction_ =
        addMenuAction(bar, QStringLiteral("Disable Chat &GUI"), &MainWindowActions::toggleChatWindow);
    QMenu* files = bar->addMenu(QStringLiteral("&Edit Files"));
    addMenuAction(files, QStringLiteral("Reload SafeList"), &MainWindowActions::reloadSafelist);
    addMenuAction(files, QStringLiteral("Reload ShitList/Tags"), &MainWindowActions::reloadShitlist);
    QMenu* about = bar->addMenu(QStringLiteral("&About"));
    addMenuAction(about, QStringLiteral("Get &News"), &MainWindowActions::news);

    auto* lock = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(lock, &QShortcut::activated, this, [this] {
        if (actions_.toggleLock) actions_.toggleLock();
    });

    resize(kChatWidth, kChatHeight);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    inputLine_->setFocus();
}

MainWindow::~MainWindow() = default;

QAction* MainWindow::addMenuAction(QWidget* menu, const QString& text,
                                   std::function<void()> MainWindowActions::*action) {
    QAction* item = menu->addAction(text);
    connect(item, &QAction::triggered, this, [this, action] {
        const auto callback = actions_.*action;
        if (callback) callback();
    });
    return item;
}

void MainWindow::sendInputLine() {
    const std::string text = toBytes(inputLine_->text());
    inputLine_->clear();
    if (actions_.inputLine) {
        const auto callback = actions_.inputLine;
        callback(text);
    }
}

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
    dialog->open();
}

void MainWindow::yesNoBox(const std::string& question, const std::string& title,
                          std::function<void(bool yes)> answer) {
    auto* box = new QMessageBox(QMessageBox::Question, fromBytes(title), fromBytes(question),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setEscapeButton(QMessageBox::No);
    connect(box, &QDialog::finished, this, [box, answer = std::move(answer)](int) {
        if (answer) answer(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->open();
}

void MainWindow::openAddress(const std::string& urlOrPath) {
    const QUrl url = openableUrl(fromBytes(urlOrPath));
    if (url.isValid()) QDesktopServices::openUrl(url);
}

void MainWindow::setWindowTitle(const std::string& title) { QMainWindow::setWindowTitle(fromBytes(title)); }

void MainWindow::setWindowState(WindowState state) {
    switch (state) {
        case WindowState::Normal:
            showNormal();
            raise();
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
    if (!isVisible()) return WindowState::Hidden;
    if (isMinimized()) return WindowState::Minimised;
    return WindowState::Normal;
}

void MainWindow::showSplash() {
    if (!splash_) {
        splash_ = new SplashWindow(version_, this);
        splash_->setClosedCallback([this] { later(this, actions_.splashClosed); });
    }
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
    if (points <= 0 || points > kMaxPoints) return;
    QFont f = inputLine_->font();
    f.setPointSize(points);
    inputLine_->setFont(f);
    QFont listFont = userList_->list().font();
    listFont.setPointSize(points);
    userList_->list().setFont(listFont);
}

void MainWindow::endProgram() {
    // exit(), not quit(): Qt 6's quit() closes the windows first, which would run the shutdown again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    QTimer::singleShot(0, this, [this] {
        if (actions_.shown) actions_.shown();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closedOnce_) return;
    closedOnce_ = true;
    if (splash_) splash_->close();
    if (actions_.close) {
        const auto callback = actions_.close;
        callback();
    }
}

}  // namespace quarvel::ui
