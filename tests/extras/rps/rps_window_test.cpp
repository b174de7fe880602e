// The game window over a game on the virtual clock: its controls, its keys, and the window following the
// game whether it was open or not.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "channel/recording_queue.h"
#include "extras/rps/rps_game.h"
#include "fakes/virtual_clock.h"
#include "ui/chat_view.h"
#include "ui/frm_rps.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

// Markers as std::string so they concatenate with "/m Bob " in expected lines.
const std::string kInvite(rps_markers::Invite), kRock(rps_markers::Rock), kPaper(rps_markers::Paper),
    kQuit(rps_markers::Quit);

// The game and the window host share one virtual clock and recording queue. The host is declared
// last, so it is destroyed before the owner and game it refers to.
struct Fixture {
    VirtualClock clock;
    RecordingQueue queue;
    RpsGame game{{queue, clock, clock}};
    QWidget owner;
    ui::RpsWindowHost host{game, &owner};

    // Dereferences without a check, so callers first open the window with host.open() or an
    // invitation.
    ui::FrmRps& window() { return *host.window(); }
    template <typename T>
    T& child(const char* name) {
        T* w = window().findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return *w;
    }
    // Reads a label the window keeps hidden to mirror game state as text, such as "True", "False"
    // or a move name.
    QString hidden(const char* name) { return child<QLabel>(name).text(); }
    // The log view's plain text, time stamps included.
    QString log() { return window().log().document()->toPlainText(); }
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const QueuedLine& l : queue.lines) out.push_back(l.text);
        return out;
    }
};

}  // namespace

class RpsWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Checks the window's chrome: no minimise or maximise button, black background, red heading
    // and name text, the five button captions, and the four state labels hidden with "False" in
    // both played flags.
    void controlsAndColours() {
        Fixture f;
        f.host.open();
        ui::FrmRps& w = f.window();
        QCOMPARE(w.windowTitle(), QString("Rock, Paper, Scissors!"));
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.palette().color(QPalette::Window), QColor(Qt::black));
        const auto& label = f.child<QLabel>("Label1");
        QCOMPARE(label.text(), QString("Currently Playing"));
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(label.alignment() & Qt::AlignHCenter);
        QCOMPARE(f.child<QLineEdit>("txtUsername").palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(f.child<QLineEdit>("txtUsername").palette().color(QPalette::Base), QColor(Qt::black));
        const std::pair<const char*, const char*> buttons[] = {{"cmdInvite", "Invite"},
                                                               {"cmdRock", "Rock"},
                                                               {"cmdPaper", "Paper"},
                                                               {"cmdScissors", "Scissors"},
                                                               {"cmdEnd", "End Game"}};
        for (const auto& [name, caption] : buttons)
            QCOMPARE(f.child<QPushButton>(name).text(), QString(caption));
        for (const char* name : {"YouPlayed", "TheyPlayed", "Object", "Object2"})
            QVERIFY(!f.child<QLabel>(name).isVisibleTo(&w));
        QCOMPARE(f.hidden("YouPlayed"), QString("False"));
        QCOMPARE(f.hidden("TheyPlayed"), QString("False"));
    }

    // The owner types a name, presses Enter, clicks a move; the opponent answers; the result is logged.
    void aGameByKeyboardAndMouse() {
        Fixture f;
        f.host.open();
        auto& box = f.child<QLineEdit>("txtUsername");
        QTest::keyClicks(&box, "Bob");
        // Return in the name box sends the invitation at once, before any move.
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(f.sent(), (std::vector<std::string>{"/m Bob " + kInvite}));
        QTest::mouseClick(&f.child<QPushButton>("cmdRock"), Qt::LeftButton);
        QCOMPARE(f.sent().back(), "/m Bob " + kRock);
        // After the owner's move all three move buttons stay disabled until the round is decided.
        for (const char* name : {"cmdRock", "cmdPaper", "cmdScissors"})
            QVERIFY(!f.child<QPushButton>(name).isEnabled());
        QCOMPARE(f.hidden("YouPlayed"), QString("True"));
        QCOMPARE(f.hidden("Object"), QString("Rock"));

        // The lowercase name is still taken as Bob's move.
        QVERIFY(f.game.handleWhisper("bob", kPaper));
        QCOMPARE(f.hidden("TheyPlayed"), QString("True"));
        QCOMPARE(f.hidden("Object2"), QString("Paper"));
        // The result is logged only after kResultsInterval; then a new game starts, the move
        // buttons come back and the owner's move label is emptied.
        f.clock.advance(RpsGame::kResultsInterval);
        QCOMPARE(f.log(),
                 QString("[14:03:22] Inviting Bob[14:03:22] \nStarting new game...[14:03:22] \nYou played "
                         "Rock[14:03:22] \nYour opponent played Paper. Paper beats Rock. You "
                         "Lose.[14:03:22] \nStarting new game..."));
        QVERIFY(f.child<QPushButton>("cmdPaper").isEnabled());
        QCOMPARE(f.hidden("Object"), QString());

        // Space and Enter press the button with the focus; Escape ends the game.
        f.child<QPushButton>("cmdScissors").setFocus();
        // Return on the window presses the button with the focus, here Scissors.
        QTest::keyClick(&f.window(), Qt::Key_Return);
        QCOMPARE(f.sent().back(), "/m Bob " + std::string(rps_markers::Scissors));
        // The QPointer goes null once the window is deleted; Escape sends the quit marker and the
        // deletion comes later, so the check polls with QTRY_VERIFY.
        QPointer<ui::FrmRps> window = &f.window();
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(f.sent().back(), "/m Bob " + kQuit);
        QTRY_VERIFY(window.isNull());
        QVERIFY(f.host.window() == nullptr);
    }

    // End Game with no name in the box closes the window without queuing a quit whisper.
    void closingWithAnEmptyBoxSendsNothing() {
        Fixture f;
        f.host.open();
        QTest::mouseClick(&f.child<QPushButton>("cmdEnd"), Qt::LeftButton);
        QTRY_VERIFY(f.host.window() == nullptr);
        QVERIFY(f.queue.lines.empty());
    }

    // An invitation opens the window; moves while it is closed only change the game, which the window
    // shows when it opens again.
    void theWindowFollowsTheGame() {
        Fixture f;
        // The owner is shown so the window opened by the invitation can become visible.
        f.owner.show();
        QVERIFY(f.host.window() == nullptr);
        // An invitation opens the window without open() and puts the inviter's name in the box.
        QVERIFY(f.game.handleWhisper("Carol", kInvite));
        QVERIFY(f.host.window() != nullptr);
        QVERIFY(f.window().isVisible());
        QCOMPARE(f.child<QLineEdit>("txtUsername").text(), QString("Carol"));
        QVERIFY(
            f.log().endsWith("You have been invited to play Rock, Paper, Scissors by[Carol][14:03:22] \n"
                             "Starting new game..."));
        // Closing the window ends the game with Carol by whispering her the quit marker.
        f.window().close();
        QTRY_VERIFY(f.host.window() == nullptr);
        QCOMPARE(f.sent(), (std::vector<std::string>{"/m Carol " + kQuit}));

        // Carol's move is still taken while the window is closed; the game records it and
        // reopening shows it together with the earlier log.
        QVERIFY(f.game.handleWhisper("Carol", kPaper));
        QVERIFY(f.host.window() == nullptr);
        f.host.open();
        QCOMPARE(f.hidden("TheyPlayed"), QString("True"));
        QCOMPARE(f.hidden("Object2"), QString("Paper"));
        QVERIFY(f.log().contains("by[Carol]"));
        // Carol's quit marker empties the name box.
        QVERIFY(f.game.handleWhisper("Carol", kQuit));
        QCOMPARE(f.child<QLineEdit>("txtUsername").text(), QString());
    }
};

QTEST_MAIN(RpsWindowTest)
#include "rps_window_test.moc"
