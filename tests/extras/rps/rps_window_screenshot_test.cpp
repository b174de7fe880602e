// The game window in the middle of a game, saved as <build>/screenshots/rps_window.png.
#include <QTest>

#include "channel/recording_queue.h"
#include "extras/rps/rps_game.h"
#include "fakes/virtual_clock.h"
#include "ui/frm_rps.h"
#include "ui/screenshot.h"

using namespace quarvel;

class RpsWindowScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    // Round one, Rock against Scissors, and round two, Paper against Paper, are each settled by
    // one kResultsInterval on the virtual clock; the last play leaves the window with Scissors
    // chosen and the opponent's move pending.
    void rpsWindow() {
        test::VirtualClock clock;
        test::RecordingQueue queue;
        RpsGame game({queue, clock, clock});
        // Parent for the window the host creates.
        QWidget owner;
        ui::RpsWindowHost host(game, &owner);
        // The invitation is taken as a game whisper and opens the window through the host.
        QVERIFY(game.handleWhisper("Blademaster", std::string(rps_markers::Invite)));
        game.play(RpsMove::Rock);
        QVERIFY(game.handleWhisper("Blademaster", std::string(rps_markers::Scissors)));
        clock.advance(RpsGame::kResultsInterval);
        QVERIFY(game.handleWhisper("Blademaster", std::string(rps_markers::Paper)));
        game.play(RpsMove::Paper);
        clock.advance(RpsGame::kResultsInterval);
        game.play(RpsMove::Scissors);
        QVERIFY(host.window() != nullptr);
        QVERIFY(test::saveScreenshot(*host.window(), "rps_window"));
    }
};

QTEST_MAIN(RpsWindowScreenshotTest)
#include "rps_window_screenshot_test.moc"
