// The real main window after start-up with no settings and no profile, rendered offscreen.
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <iostream>

#include "app/bot.h"
#include "app/qt_clock.h"
#include "app/qt_timers.h"
#include "app/qt_transport.h"
#include "core/colors.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_host_lookup.h"
#include "fakes/no_script_engine.h"
#include "fakes/temp_folder.h"
#include "ui/chat_view.h"
#include "ui/main_window.h"
#include "ui/user_list.h"

namespace colors = quarvel::colors;

namespace {

// One fragment of a chat view line, with its text and foreground colour.
struct Run {
    QString text;
    QColor colour;
};

// Each line of the chat view as coloured runs, the time stamp left out.
QList<QList<Run>> viewLines(quarvel::ui::ChatView& view) {
    // Walks each text block, collects its fragments as runs, and drops a leading run of the form
    // "[...]" as the time stamp. A line "[12:00] Hi" therefore yields only the run "Hi".
    QList<QList<Run>> lines;
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
        QList<Run> runs;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Skips invalid fragments.
            if (!f.isValid()) continue;
            runs.append({f.text(), f.charFormat().foreground().color()});
        }
        if (!runs.isEmpty() && runs.first().text.startsWith('[') && runs.first().text.endsWith(']'))
            runs.removeFirst();
        lines.append(runs);
    }
    return lines;
}

void expectLine(const QList<Run>& line, const QList<QPair<QString, quarvel::Color>>& expected) {
    // Sizes are compared first, so the indexing below stays within both lists; any mismatch ends
    // this helper at the first difference.
    QCOMPARE(line.size(), expected.size());
    for (int i = 0; i < line.size(); ++i) {
        QCOMPARE(line[i].text, expected[i].first);
        QCOMPARE(line[i].colour, quarvel::ui::toQColor(expected[i].second));
    }
}

}  // namespace

class StartupWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Real Qt clock, timers and sockets run on an empty temp folder. The fakes keep HTTP, host
    // lookup and scripting off the network.
    void freshFolderShowsTheStartupLinesInColour() {
        quarvel::test::TempFolder dir;
        quarvel::QtClock clock;
        quarvel::QtTimers timers;
        quarvel::test::FakeHttp http;  // no network: the news stays pending
        quarvel::QtTransport bnet;
        quarvel::QtTransport bnls;
        quarvel::test::FakeHostLookup hostLookup;
        quarvel::test::NoScriptEngine scripts;
        // The version given here is the one lines[0] expects, rendered as "// v1. 9.0 //".
        quarvel::ui::MainWindow window({1, 9, 0});
        quarvel::Bot bot(quarvel::BotPorts{clock, timers, window.chatView(), window, http, bnet, bnls,
                                           hostLookup, window.userList(), std::cerr, scripts},
                         dir.path());
        quarvel::ui::MainWindowActions actions;
        // The shown action runs the bot's startup step, so window.show() below triggers it.
        actions.shown = [&] { bot.onMainWindowShown(); };
        window.setActions(actions);

        window.resize(quarvel::ui::MainWindow::kChatWidth, quarvel::ui::MainWindow::kChatHeight);
        bot.Load();
        window.show();
        // Spins the event loop for up to 5000 ms until the bot reports its startup done.
        QVERIFY(QTest::qWaitFor([&] { return bot.startupDone(); }, 5000));
        // Flushes buffered output into the document before it is read.
        window.chatView().flush();

        const auto lines = viewLines(window.chatView());
        QVERIFY(lines.size() >= 6);
        expectLine(lines[0], {{"Welcome to Quarvel by The-Zint.", colors::Green},
                              {" (Beta Version) ", colors::Yellow},
                              {"// v1. 9.0 // (Tamsel Edition)", colors::Silver}});
        expectLine(lines[2], {{"<!!!NO SETTINGS FILE FOUND!!!!>53: File not found", colors::Orange}});
        expectLine(lines[3], {{"To hide the bot, or to show it again press ", colors::Green},
                              {"Ctrl + Shift + 0", colors::Yellow},
                              {".", colors::Green}});
        expectLine(lines[4], {{"Error: No profile file specified! (Settings > Profiles)", colors::Orange}});
        QVERIFY(window.splash() != nullptr);
        // With no profile, the Battle.net socket never opens.
        QCOMPARE(bnet.state(), quarvel::SocketState::Closed);

        // Screenshots go to QUARVEL_TEST_OUTPUT, or to the system temp folder if it is unset.
        const QString out = qEnvironmentVariable("QUARVEL_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(out);
        const QImage shot = window.grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(out + "/startup_window.png"));
        // Shuts the bot down while the window, transports and timers it uses still exist.
        bot.shutdown();
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(StartupWindowTest)
#include "startup_window_test.moc"
