// The main window: chat view, input line and menu bar, and the Desktop the core talks to.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <string>

#include "core/ports/desktop.h"
#include "ui/splash_window.h"

class QAction;
class QLineEdit;

namespace quarvel::ui {

class ChatView;
class UserList;

// What the window's controls do; any callback may be left empty.
struct MainWindowActions {
    std::function<void()> reload;            // "&Reload"
    std::function<void()> save;              // "&Save"
    std::function<void()> news;              // "Get &News"
    std::function<void()> reloadSafelist;    // "&Edit Files" > "Reload SafeList"
    std::function<void()> reloadShitlist;    // "&Edit Files" > "Reload ShitList/Tags"
    std::function<void()> toggleChatWindow;  // "Disable Chat &GUI" / "Enable Chat &GUI"
    std::function<void()> quit;              // "&Quit"
    std::function<void()> connect;           // "&Connect"
    std::function<void()> disconnect;        // "&Disconnect"
    std::function<void()> toggleLock;        // Ctrl+L
    // Enter in the input line, with the typed text in Windows-1252 (the empty line too).
    std::function<void(std::string)> inputLine;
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

    explicit MainWindow(AppVersion version, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setActions(MainWindowActions actions) { actions_ = std::move(actions); }

    [[nodiscard]] ChatView& chatView() { return *chatView_; }
    // The channel's users with their heading; the roster view renders into it.
    [[nodiscard]] UserList& userList() { return *userList_; }
    [[nodiscard]] QLineEdit& inputLine() { return *inputLine_; }
    [[nodiscard]] QAction& chatWindowAction() { return *chatWindowAction_; }
    [[nodiscard]] SplashWindow* splash() const { return splash_; }

    void inputBox(const std::string& prompt, const std::string& title, const std::string& initial,
                  std::function<void(std::optional<std::string>)> answer) override;
    void yesNoBox(const std::string& question, const std::string& title,
                  std::function<void(bool yes)> answer) override;
    // Only http, https and file addresses are opened; a plain path counts as a file.
    void openAddress(const std::string& urlOrPath) override;
    void setWindowTitle(const std::string& title) override;
    using QMainWindow::setWindowTitle;
    void setWindowState(WindowState state) override;
    [[nodiscard]] WindowState windowState() const override;
    void showSplash() override;
    void applyChatWindowMode(bool chatMode) override;
    void applyFontSize(int points) override;
    void endProgram() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QAction* addMenuAction(QWidget* menu, const QString& text,
                           std::function<void()> MainWindowActions::*action);
    void sendInputLine();

    AppVersion version_;
    MainWindowActions actions_;
    ChatView* chatView_ = nullptr;
    UserList* userList_ = nullptr;
    QLineEdit* inputLine_ = nullptr;
    QAction* chatWindowAction_ = nullptr;
    QPointer<SplashWindow> splash_;
    bool shownOnce_ = false;
    bool closedOnce_ = false;
};

// Turns a path or address into what QDesktopServices may open: http, https or a local file; empty otherwise.
[[nodiscard]] QUrl openableUrl(const QString& urlOrPath);

}  // namespace quarvel::ui
