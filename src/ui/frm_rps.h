// The game window of rock-paper-scissors (frmRPS): the opponent's name, the move buttons and the game's
// log, all mirroring the game, which lives in the bot and goes on while the window is closed.
#pragma once

#include <QPointer>
#include <QWidget>

#include "extras/rps/rps_game.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quarvel::ui {

class ChatView;

class FrmRps : public QWidget {
    Q_OBJECT

  public:
    // A window of its own over `owner`, showing the game's log so far; deletes itself when closed.
    FrmRps(RpsTable& game, QWidget* owner);

    // Shows the window centred on its owner, raising it when it is already open.
    void present();
    void appendLog(const RpsLogPiece& piece);
    // Takes the opponent, the move buttons and the hidden state from the game.
    void refresh();

    [[nodiscard]] ChatView& log() const { return *rtbRPS_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    RpsTable& game_;
    QLabel* Label1_;
    QLineEdit* txtUsername_;
    QPushButton* cmdInvite_;
    QPushButton* cmdRock_;
    QPushButton* cmdPaper_;
    QPushButton* cmdScissors_;
    QPushButton* cmdEnd_;
    ChatView* rtbRPS_;
    QLabel* YouPlayed_;
    QLabel* TheyPlayed_;
    QLabel* Object_;
    QLabel* Object2_;
};

// Keeps at most one game window over the main window in step with the game, opening it from the menu
// or when an invitation arrives.
class RpsWindowHost : public RpsListener {
  public:
    RpsWindowHost(RpsTable& game, QWidget* owner);
    ~RpsWindowHost() override;
    RpsWindowHost(const RpsWindowHost&) = delete;
    RpsWindowHost& operator=(const RpsWindowHost&) = delete;

    void open();
    // The open window, or nullptr.
    [[nodiscard]] FrmRps* window() const { return window_; }

  private:
    void rpsShow() override { open(); }
    void rpsLogged(const RpsLogPiece& piece) override;
    void rpsChanged() override;

    RpsTable& game_;
    QWidget* owner_;
    QPointer<FrmRps> window_;
};

}  // namespace quarvel::ui
