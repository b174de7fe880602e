// The media player binding against fake players on a private session bus that the test starts.
#include "app/mpris_player.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/bot_settings.h"
#include "extras/media/exec_line.h"
#include "extras/media/media_texts.h"
#include "extras/media/winamp.h"
#include "fake_mpris_service.h"
#include "fakes/virtual_clock.h"

using quarvel::MprisPlayer;
using quarvel::Winamp;
using quarvel::test::FakeMprisService;
using quarvel::test::FakeTrack;
using State = quarvel::test::FakeMprisObject::State;

namespace {

// Lengths are in microseconds: 2:45, 1:05 and 5:55. The second track has no artist, so its title
// text falls back to the title alone.
QList<FakeTrack> threeTracks() {
    return {{"/t/1", "Abba", "Waterloo", 165000000},
            {"/t/2", "", "Untitled Demo", 65000000},
            {"/t/3", "Queen", "Bohemian Rhapsody", 355000000}};
}

// The bot returns std::string; fromStdString reads those bytes as UTF-8 for the comparisons.
QString text(const std::string& bytes) { return QString::fromStdString(bytes); }

}  // namespace

// Every test runs against one dbus-daemon started in initTestCase. cleanup drops the bot and all
// fakes, so each test begins with no players on the bus and default settings.
class MprisPlayerTest : public QObject {
    Q_OBJECT

    QProcess daemon_;
    // The address the private daemon printed; connections use it unless a test passes another.
    QString address_;
    // Numbers the bot's connections. connectToBus with a name already in use hands back that
    // existing connection, so each call needs a new name.
    int connections_ = 0;
    quarvel::BotSettings settings_;
    // Drives the Winamp timers, so a fade moves only when a test calls advance.
    quarvel::test::VirtualClock clock_;
    std::unique_ptr<MprisPlayer> player_;
    std::unique_ptr<Winamp> winamp_;
    std::vector<std::unique_ptr<FakeMprisService>> fakes_;

    // The bot's own connection to the test's bus, and the operations the media commands call over it.
    Winamp& botOnBus(QString address = {}, QString xdgMime = QStringLiteral("xdg-mime")) {
        // A new name on each call gives a new connection, even to the same address.
        const QString name = QStringLiteral("bot-%1").arg(++connections_);
        player_ = std::make_unique<MprisPlayer>(
            QDBusConnection::connectToBus(address.isEmpty() ? address_ : address, name), xdgMime);
        winamp_ = std::make_unique<Winamp>(*player_, clock_, settings_);
        return *winamp_;
    }
    // Each fake gets threeTracks, so lookups and titles have data to read. The fake always joins
    // address_, whatever address botOnBus was given.
    quarvel::test::FakeMprisObject& fakePlayer(const QString& name, bool silent = false) {
        fakes_.push_back(std::make_unique<FakeMprisService>(address_, name, silent));
        fakes_.back()->player().change([](State& s) { s.tracks = threeTracks(); });
        return fakes_.back()->player();
    }

  private slots:
    void initTestCase() {
        // Without a dbus-daemon program the whole case is skipped rather than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        // --nofork keeps the daemon as this QProcess, so kill in cleanupTestCase ends it.
        // --print-address writes the bus address as the first output line.
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address")});
        QVERIFY(daemon_.waitForStarted());
        // Polls with the event loop until the address line can be read, or fails at the time-out.
        QTRY_VERIFY(daemon_.canReadLine());
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
    }
    void cleanupTestCase() {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    // Runs after each test. The Winamp goes before the MprisPlayer it refers to, and the fakes are
    // disconnected. Settings are reset so a MediaPlayer choice does not carry into the next test.
    void cleanup() {
        winamp_.reset();
        player_.reset();
        fakes_.clear();
        settings_ = {};
    }

    // Seconds feed songLengthText and milliseconds feed songPositionText. Both print MM:SS, drop
    // partial seconds, let minutes pass two digits and show negatives as 00:00; e.g. 59999 ms is
    // 59.999 s and prints 00:59.
    void timeTexts_data() {
        QTest::addColumn<qlonglong>("seconds");
        QTest::addColumn<qlonglong>("milliseconds");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("position");
        QTest::newRow("a minute and five") << 65LL << 65000LL << "01:05"
                                           << "01:05";
        QTest::newRow("a millisecond short of a minute") << 59LL << 59999LL << "00:59"
                                                         << "00:59";
        QTest::newRow("under a second") << 0LL << 999LL << "00:00"
                                        << "00:00";
        QTest::newRow("past ninety-nine minutes") << 6000LL << 6000000LL << "100:00"
                                                  << "100:00";
        QTest::newRow("negative") << -5LL << -5000LL << "00:00"
                                  << "00:00";
    }
    void timeTexts() {
        QFETCH(qlonglong, seconds);
        QFETCH(qlonglong, milliseconds);
        QFETCH(QString, length);
        QFETCH(QString, position);
        QCOMPARE(text(quarvel::songLengthText(seconds)), length);
        QCOMPARE(text(quarvel::songPositionText(milliseconds)), position);
    }

    // Rows follow desktop-entry Exec rules: field codes such as %U and %f are dropped, %% becomes
    // %, and double quotes group words with backslash escapes inside. Shell characters stay plain
    // text.
    void execLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");  // empty: refused
        QTest::newRow("program alone") << "audacious" << QStringList{"audacious"};
        QTest::newRow("field codes dropped")
            << "vlc --started-from-file %U" << QStringList{"vlc", "--started-from-file"};
        QTest::newRow("quoted path with blank")
            << "\"/opt/My Player/player\" -q" << QStringList{"/opt/My Player/player", "-q"};
        QTest::newRow("escapes inside quotes")
            << "echo \"a \\\"b\\\" \\$c\"" << QStringList{"echo", "a \"b\" $c"};
        QTest::newRow("percent kept") << "player --vol=50%%" << QStringList{"player", "--vol=50%"};
        QTest::newRow("shell stays text") << "player; rm -rf ~" << QStringList{"player;", "rm", "-rf", "~"};
        QTest::newRow("tabs and blanks") << "\t player \t -x " << QStringList{"player", "-x"};
        QTest::newRow("unclosed quote") << "\"/opt/player -q" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only a field code") << "%f" << QStringList{};
    }
    void execLines() {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        const auto split = quarvel::splitExecLine(line.toStdString());
        QStringList got;
        if (split)
            for (const std::string& w : *split) got << text(w);
        QCOMPARE(got, words);
        // A line left with no words, such as "%f", must be refused, so an empty word list has to
        // match a nullopt result.
        QCOMPARE(split.has_value(), !words.isEmpty());
    }

    // Each Winamp operation must arrive as the matching MPRIS call, in order. Toggles flip
    // LoopStatus between None and Playlist and Shuffle between false and true, and volumes past
    // either end clamp to 1.0 and 0.0.
    void everyOperationReachesThePlayer() {
        auto& fake = fakePlayer(QStringLiteral("fake"));
        Winamp& w = botOnBus();
        QVERIFY(w.FindWinamp());
        w.TrackPlay();
        w.TrackPause();
        w.TrackNext();
        w.TrackPrev();
        w.TrackStop();
        w.ToggleRepeat();
        w.ToggleShuffle();
        w.SetVolume(51);
        QCOMPARE(fake.state().calls,
                 (QStringList{"Play", "Pause", "Next", "Previous", "Stop", "Set LoopStatus Playlist",
                              "Set Shuffle true", "Set Volume 0.2"}));
        QCOMPARE(fake.state().loop, QStringLiteral("Playlist"));
        w.ToggleRepeat();
        w.ToggleShuffle();
        QCOMPARE(fake.state().loop, QStringLiteral("None"));
        QCOMPARE(fake.state().shuffle, false);
        w.SetVolume(300);
        QCOMPARE(fake.state().volume, 1.0);
        w.SetVolume(-4);
        QCOMPARE(fake.state().volume, 0.0);
    }

    // Five tracks with current 4 gives the prefix "5:", so the number is the one-based track-list
    // index. Uprising's 304000000 µs prints 05:04, and position 59999000 µs is just under a
    // minute, printing 00:59.
    void theSongTextsComeFromMetadataAndTrackList() {
        auto& fake = fakePlayer(QStringLiteral("fake"));
        fake.change([](State& s) {
            // These names reach the fake as UTF-8 and must come back to the bot in its 8-bit form.
            s.tracks.append({"/t/4", "Björk", "Jóga", 305000000});
            s.tracks.append({"/t/5", "Muse", "Uprising", 304000000});
            s.current = 4;
            s.position = 59999000;
        });
        Winamp& w = botOnBus();
        QVERIFY(w.FindWinamp());
        QCOMPARE(text(w.GetCurrentSongTitle(true)), QStringLiteral("5: Muse - Uprising"));
        QCOMPARE(text(w.GetCurrentSongTitle(false)), QStringLiteral("Muse - Uprising"));
        QCOMPARE(text(w.GetSongLength()), QStringLiteral("05:04"));
        QCOMPARE(text(w.GetCurrentSongPosition()), QStringLiteral("00:59"));
        fake.change([](State& s) { s.current = 1; });  // no artist: the title alone
        QCOMPARE(text(w.GetCurrentSongTitle(true)), QStringLiteral("2: Untitled Demo"));
        QCOMPARE(text(w.GetSongLength()), QStringLiteral("01:05"));
        fake.change([](State& s) { s.current = 3; });  // the bot's text is 8-bit
        QCOMPARE(w.GetCurrentSongTitle(false), std::string("Bj\xF6rk - J\xF3ga"));
    }

    // FadeStop lowers the volume on the virtual clock. At 900 ms the volume lies between 40% and
    // 60% of the start; by 2000 ms the player is stopped and the old volume set back.
    void fadeStopRunsOnTheBotsTimers() {
        auto& fake = fakePlayer(QStringLiteral("fake"));
        fake.change([](State& s) {
            s.volume = 0.8;
            s.status = QStringLiteral("Playing");
        });
        Winamp& w = botOnBus();
        QVERIFY(w.FindWinamp());
        w.FadeStop();  // returns at once: the fade goes on on the timer
        QVERIFY(w.fading());
        clock_.advance(900);
        // A band rather than one value leaves the number and size of fade steps open.
        QVERIFY(fake.state().volume < 0.8 * 0.6 && fake.state().volume > 0.8 * 0.4);
        QCOMPARE(fake.state().status, QStringLiteral("Playing"));
        clock_.advance(1100);
        QVERIFY(!w.fading());
        QCOMPARE(fake.state().status, QStringLiteral("Stopped"));
        QCOMPARE(fake.state().volume, 0.8);  // put back after the stop
        const QStringList calls = fake.state().calls;
        // The last three calls must come in this order, so the player is silent when Stop arrives
        // and only afterwards gets its volume back.
        QCOMPARE(calls.mid(calls.size() - 3), (QStringList{"Set Volume 0", "Stop", "Set Volume 0.8"}));
        clock_.advance(5000);
        QCOMPARE(fake.state().calls, calls);  // nothing more once done
    }

    // playNum counts from 1 and sends GoTo with that track's id, then Play; 0 and numbers past the
    // list send nothing. winampJumpToFile matches part of an artist or title, in any case.
    void trackListLookups() {
        auto& fake = fakePlayer(QStringLiteral("fake"));
        Winamp& w = botOnBus();
        QVERIFY(w.FindWinamp());
        w.playNum(1);
        w.playNum(3);
        w.playNum(4);  // beyond the list
        w.playNum(0);
        QCOMPARE(fake.state().calls, (QStringList{"GoTo /t/1", "Play", "GoTo /t/3", "Play"}));
        fake.change([](State& s) { s.calls.clear(); });
        w.winampJumpToFile("queen");     // artist, any case
        w.winampJumpToFile("UNTITLED");  // title
        w.winampJumpToFile("nothing like it");
        QCOMPARE(fake.state().calls, (QStringList{"GoTo /t/3", "Play", "GoTo /t/2", "Play"}));
    }

    // With hasTrackList off, lookups by number or text send nothing and the title loses its number
    // prefix. The player is still chosen for plain operations.
    void aPlayerWithoutTrackListIgnoresThem() {
        auto& fake = fakePlayer(QStringLiteral("fake"));
        fake.change([](State& s) { s.hasTrackList = false; });
        Winamp& w = botOnBus();
        QVERIFY(w.FindWinamp());
        w.playNum(1);
        w.winampJumpToFile("queen");
        QCOMPARE(fake.state().calls, QStringList{});
        QCOMPARE(text(w.GetCurrentSongTitle(true)), QStringLiteral("Abba - Waterloo"));  // no number known
        w.TrackPlay();  // still the player in use
        QCOMPARE(fake.state().calls, QStringList{"Play"});
    }

    // With no setting, a Playing player beats aplayer. A setting that names a running player wins.
    // A setting naming no running player, with none playing, falls back to aplayer, which is first
    // both by name and by start order.
    void choosingAmongSeveralPlayers() {
        auto& first = fakePlayer(QStringLiteral("aplayer"));
        auto& playing = fakePlayer(QStringLiteral("bplayer"));
        auto& named = fakePlayer(QStringLiteral("cplayer.instance42"));
        playing.change([](State& s) { s.status = QStringLiteral("Playing"); });
        Winamp& w = botOnBus();
        QVERIFY(w.FindWinamp());
        QCOMPARE(player_->service(), QStringLiteral("org.mpris.MediaPlayer2.bplayer"));
        // The setting is read during FindWinamp, so each change here is followed by another
        // look-up.
        settings_.MediaPlayer = "cplayer.instance42";
        QVERIFY(w.FindWinamp());
        QCOMPARE(player_->service(), QStringLiteral("org.mpris.MediaPlayer2.cplayer.instance42"));
        settings_.MediaPlayer = "notrunning";
        playing.change([](State& s) { s.status = QStringLiteral("Paused"); });
        QVERIFY(w.FindWinamp());
        QCOMPARE(player_->service(), QStringLiteral("org.mpris.MediaPlayer2.aplayer"));
        w.TrackNext();
        QCOMPARE(first.state().calls, QStringList{"Next"});
        QCOMPARE(named.state().calls, QStringList{});
    }

    // A hung player costs one time-out in the look-up; it is never asked again by the operations.
    void aPlayerThatNeverAnswersCountsAsNotLoaded() {
        auto& silent = fakePlayer(QStringLiteral("hung"), /*silent=*/true);
        Winamp& w = botOnBus();
        // The look-up waits out its time-out on the hung player and finds no other player, so
        // FindWinamp fails.
        QVERIFY(!w.FindWinamp());
        const int asked = silent.received();
        // Exactly one message means the look-up asked the hung player once and did not retry.
        QCOMPARE(asked, 1);
        w.TrackPlay();
        w.SetVolume(10);
        QCOMPARE(text(w.GetCurrentSongTitle(true)), QString());
        QCOMPARE(text(w.GetCurrentSongPosition()), QStringLiteral("00:00"));
        // After a failed look-up, operations and queries send nothing, so the count is unchanged,
        // and the queries return empty or zero texts.
        QCOMPARE(silent.received(), asked);
        // Beside a player that answers, the hung one is passed over.
        auto& fine = fakePlayer(QStringLiteral("zfine"));
        // Even when named in the settings, a player that did not answer loses to one that does.
        settings_.MediaPlayer = "hung";
        QVERIFY(w.FindWinamp());
        QCOMPARE(player_->service(), QStringLiteral("org.mpris.MediaPlayer2.zfine"));
        w.TrackPlay();
        QCOMPARE(fine.state().calls, QStringList{"Play"});
    }

    void noBusAtAll() {
        // Nothing listens at this address, so the connection never opens. Operations, the fade and
        // the text queries must still return quietly with empty or zero results.
        Winamp& w = botOnBus(QStringLiteral("unix:path=/nonexistent/quarvel-test-bus"));
        QVERIFY(!w.FindWinamp());
        w.TrackPlay();
        w.FadeStop();
        clock_.advance(3000);
        QCOMPARE(text(w.GetCurrentSongTitle(true)), QString());
        QCOMPARE(text(w.GetSongLength()), QStringLiteral("00:00"));
    }

    // The program's own bus: the session's, or none; never one started for it.
    void theDesktopSessionBus() {
        // The environment stays changed for the rest of the process: DBUS_SESSION_BUS_ADDRESS is
        // left pointing at the test bus, and XDG_RUNTIME_DIR is restored.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // With no address variable and a runtime directory that does not exist, sessionBus has no
        // bus to find and must not start one, so it is not connected.
        qputenv("XDG_RUNTIME_DIR", "/nonexistent/quarvel-runtime");
        QVERIFY(!MprisPlayer::sessionBus().isConnected());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime);
        fakePlayer(QStringLiteral("fake"));
        MprisPlayer desktop(MprisPlayer::sessionBus());
        // The empty argument leaves the choice to the look-up, which finds the only running fake.
        QVERIFY(desktop.FindWinamp(""));
        QCOMPARE(desktop.service(), QStringLiteral("org.mpris.MediaPlayer2.fake"));
    }

    // Builds a temporary desktop. A .desktop entry's Exec creates a marker file, and a shell
    // script at the xdg-mime path names that entry only for the audio/mpeg default query.
    void startingThePlayer() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString started = dir.filePath(QStringLiteral("started"));
        // The desktop's default audio player, as xdg-mime names it.
        QDir(dir.path()).mkpath(QStringLiteral("data/applications"));
        QFile entry(dir.filePath(QStringLiteral("data/applications/quarvel-test-player.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // The desktop action has its own Exec=false. The marker file appearing shows the main
        // entry's Exec ran, with %U dropped.
        entry.write(("[Desktop Entry]\nType=Application\nName=Player\nExec=touch \"" + started +
                     "\" %U\n"
                     "[Desktop Action New]\nExec=false\n")
                        .toUtf8());
        entry.close();
        const QString xdgMime = dir.filePath(QStringLiteral("xdg-mime"));
        QFile script(xdgMime);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\n[ \"$*\" = \"query default audio/mpeg\" ] && echo quarvel-test-player.desktop\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // XDG_DATA_HOME makes the folder's applications directory the place where the entry is
        // found; it stays set for the rest of the process.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());

        Winamp& w = botOnBus({}, xdgMime);
        // A blank command means the default audio player. The program runs on its own, so
        // QTRY_VERIFY waits for the marker.
        QVERIFY(w.startPlayer("   "));
        QTRY_VERIFY(QFile::exists(started));
        // A given command line is trimmed and split itself, and it runs without the default
        // player.
        QVERIFY(w.startPlayer("  touch \"" + (started + "2").toStdString() + "\"  "));
        QTRY_VERIFY(QFile::exists(started + "2"));
        // A program that does not exist, and a line that will not split, both make startPlayer
        // report failure.
        QVERIFY(!w.startPlayer("/nonexistent/player --quiet"));
        QVERIFY(!w.startPlayer("\"/unclosed quote"));
        // No default player known: nothing starts.
        Winamp& without = botOnBus({}, dir.filePath(QStringLiteral("no-such-xdg-mime")));
        QVERIFY(!without.startPlayer(""));
    }
};

QTEST_GUILESS_MAIN(MprisPlayerTest)
#include "mpris_player_test.moc"
