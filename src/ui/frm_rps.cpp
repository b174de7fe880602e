/*
 * Window for a rock-paper-scissors table, with a name box, invite and move buttons, a log, and
 * hidden labels that mirror the game's state. Edits and button presses call into the RpsTable. The
 * table reports back through RpsWindowHost, which creates the window on open(), forwards log
 * pieces and change notices while window_ still holds it, and deletes it with itself. Closing the
 * window tells the table through windowClosed().
 */
#include "ui/frm_rps.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/colors.h"
#include "core/text.h"
#include "ui/byte_text.h"
#include "ui/chat_view.h"
#include "ui/dialog_support.h"

namespace quarvel::ui {
namespace {

constexpr int kLogWidth = 330;
constexpr int kLogHeight = 170;

// The hidden labels show these flags as "True" or "False".
QString truth(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// An empty string when no move has been made.
QString moveText(std::optional<RpsMove> move) {
    return move ? QString::fromLatin1(moveName(*move).data(), static_cast<int>(moveName(*move).size()))
                : QString();
}

// These labels carry state as text under their object names and are never shown.
QLabel* hiddenLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->hide();
    return label;
}

}  // namespace

FrmRps::FrmRps(RpsTable& game, QWidget* owner)
    // A fixed border with the close box only: no minimise or maximise.
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      game_(game) {
    setObjectName(QStringLiteral("frmRPS"));
    // The window deletes itself once closed, and the host's next open() builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rock, Paper, Scissors!"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    const QColor red = toQColor(colors::Red);
    Label1_ = new QLabel(QStringLiteral("Currently Playing"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setAlignment(Qt::AlignCenter);
    QPalette redText = Label1_->palette();
    redText.setColor(QPalette::WindowText, red);
    Label1_->setPalette(redText);

    txtUsername_ = new QLineEdit(this);
    txtUsername_->setObjectName(QStringLiteral("txtUsername"));
    QPalette box = txtUsername_->palette();
    box.setColor(QPalette::Base, Qt::black);
    box.setColor(QPalette::Text, red);
    txtUsername_->setPalette(box);

    const auto button = [this](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the default when it takes the focus, so Enter is left to
        // keyPressEvent.
        b->setAutoDefault(false);
        return b;
    };
    cmdInvite_ = button("Invite", "cmdInvite");
    cmdRock_ = button("Rock", "cmdRock");
    cmdPaper_ = button("Paper", "cmdPaper");
    cmdScissors_ = button("Scissors", "cmdScissors");
    cmdEnd_ = button("End Game", "cmdEnd");

    rtbRPS_ = new ChatView(this);
    rtbRPS_->setObjectName(QStringLiteral("rtbRPS"));
    rtbRPS_->setFixedSize(kLogWidth, kLogHeight);
    // The log takes the focus only on a click and is never reached by Tab.
    rtbRPS_->setFocusPolicy(Qt::ClickFocus);

    YouPlayed_ = hiddenLabel(QStringLiteral("YouPlayed"), this);
    TheyPlayed_ = hiddenLabel(QStringLiteral("TheyPlayed"), this);
    Object_ = hiddenLabel(QStringLiteral("Object"), this);
    Object2_ = hiddenLabel(QStringLiteral("Object2"), this);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(Label1_, 0, 0, 1, 3);
    grid->addWidget(txtUsername_, 1, 0, 1, 2);
    grid->addWidget(cmdInvite_, 1, 2);
    grid->addWidget(cmdRock_, 2, 0);
    grid->addWidget(cmdPaper_, 2, 1);
    grid->addWidget(cmdScissors_, 2, 2);
    grid->addWidget(rtbRPS_, 3, 0, 1, 3);
    grid->addWidget(cmdEnd_, 4, 2);
    setTabOrder(txtUsername_, cmdInvite_);
    setTabOrder(cmdInvite_, cmdRock_);
    setTabOrder(cmdRock_, cmdPaper_);
    setTabOrder(cmdPaper_, cmdScissors_);
    setTabOrder(cmdScissors_, cmdEnd_);

    // textEdited fires only for the owner's edits, not for showBytes in refresh(), so showing the
    // opponent does not feed back into setOpponent.
    connect(txtUsername_, &QLineEdit::textEdited, this,
            [this] { game_.setOpponent(bytesOf(*txtUsername_)); });
    // Enter in the name box sends the invitation.
    connect(txtUsername_, &QLineEdit::returnPressed, this, [this] { game_.invite(); });
    connect(cmdInvite_, &QPushButton::clicked, this, [this] { game_.invite(); });
    connect(cmdRock_, &QPushButton::clicked, this, [this] { game_.play(RpsMove::Rock); });
    connect(cmdPaper_, &QPushButton::clicked, this, [this] { game_.play(RpsMove::Paper); });
    connect(cmdScissors_, &QPushButton::clicked, this, [this] { game_.play(RpsMove::Scissors); });
    // Closing runs closeEvent, which tells the game before the window is deleted.
    connect(cmdEnd_, &QPushButton::clicked, this, &QWidget::close);

    // The log so far is replayed, so a reopened window shows the whole game.
    for (const RpsLogPiece& piece : game_.log()) appendLog(piece);
    refresh();
}

void FrmRps::present() {
    // The name box first while there is nobody to play or no move to make.
    QWidget* focus = txtUsername_;
    // For example, with "bob" in the box and moves enabled, the focus goes to Rock.
    if (!txtUsername_->text().isEmpty() && cmdRock_->isEnabled()) focus = cmdRock_;
    presentWindow(*this, parentWidget(), focus);
}

void FrmRps::appendLog(const RpsLogPiece& piece) {
    rtbRPS_->append(piece.text, piece.color, 0);
    // The log is flushed at once instead of waiting for the view's frame timer.
    rtbRPS_->flush();
}

void FrmRps::refresh() {
    // The box keeps what the owner typed while it names the same opponent.
    if (std::string(trim(bytesOf(*txtUsername_))) != game_.opponent())
        showBytes(*txtUsername_, game_.opponent());
    const bool moves = game_.movesEnabled();
    for (QPushButton* b : {cmdRock_, cmdPaper_, cmdScissors_}) b->setEnabled(moves);
    // The hidden labels are refreshed along with the buttons on every change.
    YouPlayed_->setText(truth(game_.YouPlayed()));
    TheyPlayed_->setText(truth(game_.TheyPlayed()));
    Object_->setText(moveText(game_.Object()));
    Object2_->setText(moveText(game_.Object2()));
}

void FrmRps::closeEvent(QCloseEvent* event) {
    // The game hears of the close before the base handler accepts it.
    game_.windowClosed();
    QWidget::closeEvent(event);
}

void FrmRps::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // Escape closes the window, just as "End Game" does.
            close();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses the button that has the focus, as Space does.
            if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) {
                b->click();
                return;
            }
            // Otherwise Enter goes on to the base handler.
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

RpsWindowHost::RpsWindowHost(RpsTable& game, QWidget* owner) : game_(game), owner_(owner) {
    // The host receives the game's notices from construction until destruction.
    game_.setListener(this);
}

RpsWindowHost::~RpsWindowHost() {
    // Unregistered first, so the game calls no host that is being destroyed.
    game_.setListener(nullptr);
    // The window reaches the game; it must not outlive this host, which the bot outlives.
    delete window_.data();
}

void RpsWindowHost::open() {
    // The window is built once and reused while it stays open.
    if (!window_) window_ = new FrmRps(game_, owner_);
    window_->present();
}

void RpsWindowHost::rpsLogged(const RpsLogPiece& piece) {
    // Pieces logged while no window is open are not lost, since a new window replays game_.log().
    if (window_) window_->appendLog(piece);
}

void RpsWindowHost::rpsChanged() {
    if (window_) window_->refresh();
}

}  // namespace quarvel::ui
