// The program without a window, run as a process against the loopback chat server: standard input and
// output, signals, the control socket with attached terminals, and one bot per folder.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <cstring>
#include <memory>

#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/starcraft_scenario.h"
#include "fakes/temp_folder.h"

using namespace quarvel::test;

namespace {

constexpr int kWaitMs = 20000;

// A quarvel process with everything it wrote kept.
class Program {
  public:
    // `wrapper` starts the program, as in setpriv ... quarvel or prlimit ... quarvel.
    explicit Program(QStringList arguments, QStringList wrapper = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "NO_COLOR"})
            env.remove(QString::fromLatin1(name));
        process_.setProcessEnvironment(env);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { out_ += process_.readAllStandardOutput(); });
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { err_ += process_.readAllStandardError(); });
        if (wrapper.isEmpty()) {
            process_.start(QStringLiteral(QUARVEL_PROGRAM), arguments);
        } else {
            const QString command = wrapper.takeFirst();
            process_.start(command, wrapper + QStringList{QStringLiteral(QUARVEL_PROGRAM)} + arguments);
        }
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool waitForOutput(const QByteArray& text, qsizetype from = 0) {
        return QTest::qWaitFor([&] { return out_.indexOf(text, from) >= 0; }, kWaitMs);
    }
    bool waitForExit() {
        return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, kWaitMs);
    }
    void type(const QByteArray& line) { process_.write(line + "\n"); }
    void endInput() { process_.closeWriteChannel(); }
    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }

    [[nodiscard]] bool running() const { return process_.state() == QProcess::Running; }
    [[nodiscard]] int exitCode() const { return process_.exitCode(); }
    [[nodiscard]] bool exitedNormally() const { return process_.exitStatus() == QProcess::NormalExit; }
    [[nodiscard]] const QByteArray& out() const { return out_; }
    [[nodiscard]] const QByteArray& err() const { return err_; }
    [[nodiscard]] QByteArray both() const { return out_ + "\n--- stderr ---\n" + err_; }

  private:
    QProcess process_;
    QByteArray out_;
    QByteArray err_;
};

// A logged-on bot in a fresh folder, talking to its own loopback server.
struct HeadlessBot {
    TempFolder dir;
    std::unique_ptr<FakeBncsServer> server;
    std::unique_ptr<Program> program;

    explicit HeadlessBot(const std::string& settings = "", const QStringList& wrapper = {}) {
        server = std::make_unique<FakeBncsServer>(starcraftScenario(dir));
        dir.write("settings.ini",
                  "[Options]\r\nGetNews=False\r\nLogging=True\r\nProfile=Test.ini\r\n" + settings);
        dir.write("profiles/Test.ini", std::string("[Config]\r\nserver=127.0.0.1\r\nhome=Quarvel Test\r\n"
                                                   "autoconnect=True\r\ntrigger=.\r\n") +
                                           kStarcraftProfile);
        program = std::make_unique<Program>(QStringList{
            "--headless", "--folder", QString::fromStdString(dir.path().string()), "--server-port",
            QString::number(server->port())}, wrapper);
    }
    QStringList attachArguments() const {
        return {"--attach", QString::fromStdString(dir.path().string())};
    }
    std::string log() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "logs"))
            all += dir.read("logs/" + entry.path().filename().string()).value_or("");
        return all;
    }
    bool serverGot(const std::string& line) const {
        return QTest::qWaitFor(
            [&] {
                const auto& lines = server->chatLines();
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            kWaitMs);
    }
};

sockaddr_un addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A socket file at `path` that nobody answers on, as a bot killed outright leaves.
void leaveStaleSocket(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = addressOf(path);
    QVERIFY(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    ::close(fd);
}

// A raw connection to a control socket, as a program other than quarvel --attach would make; -1 when refused.
int connectTo(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the bot has closed its end: everything it sent is read and the end of the stream follows.
bool closedByPeer(int fd) {
    return QTest::qWaitFor(
        [fd] {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
                if (n < 0) return false;
            }
        },
        kWaitMs);
}

QStringList folderArguments(const std::filesystem::path& folder) {
    return {"--headless", "--folder", QString::fromStdString(folder.string())};
}

}  // namespace

class HeadlessProgramTest : public QObject {
    Q_OBJECT

  private slots:
    void typedLinesTalkAndSigtermSaveEverything() {
        HeadlessBot bot;
        Program& p = *bot.program;
        QVERIFY2(p.waitForOutput(">>Joined Channel: Quarvel Test"), p.both().constData());

        p.type("/ver");
        QVERIFY2(p.waitForOutput("Quarvel v1.9.0 (Tamsel Edition)"), p.both().constData());
        bot.server->sendChatEvent(5, 0, 0, "Alice", "hello from the channel");
        QVERIFY2(p.waitForOutput("hello from the channel"), p.both().constData());
        p.type("good evening");
        QVERIFY(bot.serverGot("good evening"));
        // Plain text for a pipe: the time stamp, no colour sequences.
        QVERIFY(!p.out().contains('\x1b'));
        QVERIFY2(QRegularExpression(R"(\n\[\d\d:\d\d:\d\d\]<Alice> ?hello from the channel\n)")
                     .match(QString::fromUtf8(p.out()))
                     .hasMatch(),
                 p.out().constData());

        // The end of input ends the typing, not the bot.
        p.endInput();
        QTest::qWait(300);
        QVERIFY(p.running());

        std::filesystem::remove(bot.dir.path() / "users.txt");
        p.signal(SIGTERM);
        QVERIFY(p.waitForExit());
        QVERIFY(p.exitedNormally());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(bot.dir.exists("users.txt"));  // saved again on the way out
        QVERIFY2(bot.log().find("] Quarvel Program Quit...") != std::string::npos, bot.log().c_str());
        QVERIFY(!bot.dir.exists("control.sock"));
    }

    void sighupReloadsAndSigintEnds() {
        HeadlessBot bot;
        Program& p = *bot.program;
        QVERIFY2(p.waitForOutput(">>Joined Channel: Quarvel Test"), p.both().constData());
        const qsizetype before = p.out().size();
        std::filesystem::remove(bot.dir.path() / "users.txt");
        p.signal(SIGHUP);
        QVERIFY2(p.waitForOutput("Invalid users file", before), p.both().constData());
        QTest::qWait(200);
        QVERIFY(p.running());
        p.type("still here");
        QVERIFY(bot.serverGot("still here"));

        p.signal(SIGINT);
        QVERIFY(p.waitForExit());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(bot.log().find("] Quarvel Program Quit...") != std::string::npos);
    }

    void attachedTerminalsShareTheConsoleAndDetachAlone() {
        HeadlessBot bot;
        Program& p = *bot.program;
        QVERIFY2(p.waitForOutput(">>Joined Channel: Quarvel Test"), p.both().constData());
        QCOMPARE(QFileInfo(QString::fromStdString((bot.dir.path() / "control.sock").string())).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions{});

        Program first(bot.attachArguments());
        Program second(bot.attachArguments());
        // The backlog comes first.
        QVERIFY2(first.waitForOutput(">>Joined Channel: Quarvel Test"), first.both().constData());
        QVERIFY2(second.waitForOutput(">>Joined Channel: Quarvel Test"), second.both().constData());

        bot.server->sendChatEvent(5, 0, 0, "Alice", "both of you");
        QVERIFY(first.waitForOutput("both of you"));
        QVERIFY(second.waitForOutput("both of you"));
        first.type("typed in the first terminal");
        QVERIFY(bot.serverGot("typed in the first terminal"));
        QVERIFY(second.waitForOutput("typed in the first terminal"));

        // Ctrl+D in the first detaches it; the bot and the second terminal go on.
        first.endInput();
        QVERIFY(first.waitForExit());
        QCOMPARE(first.exitCode(), 0);
        bot.server->sendChatEvent(5, 0, 0, "Alice", "after the detach");
        QVERIFY(second.waitForOutput("after the detach"));
        QVERIFY(p.running());
        // A terminal that is killed outright leaves the bot running as well.
        second.signal(SIGKILL);
        QVERIFY(second.waitForExit());
        bot.server->sendChatEvent(5, 0, 0, "Alice", "nobody attached");
        QVERIFY(p.waitForOutput("nobody attached"));
        QVERIFY(p.running());

        p.signal(SIGTERM);
        QVERIFY(p.waitForExit());
        QCOMPARE(p.exitCode(), 0);
    }

    void anotherUserIsRefused() {
        if (geteuid() != 0) QSKIP("switching to another user needs root");
        HeadlessBot bot;
        Program& p = *bot.program;
        QVERIFY2(p.waitForOutput(">>Joined Channel: Quarvel Test"), p.both().constData());
        const QStringList nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

        // The socket's own permissions keep the other user out.
        ::chmod(bot.dir.path().c_str(), 0711);
        Program denied(bot.attachArguments(), nobody);
        QVERIFY(denied.waitForExit());
        QVERIFY2(denied.exitCode() != 0, denied.both().constData());
        QVERIFY(!denied.out().contains("Quarvel Test"));

        // With the permissions opened, the bot itself still refuses a peer of another user id.
        ::chmod((bot.dir.path() / "control.sock").c_str(), 0666);
        Program refused(bot.attachArguments(), nobody);
        QVERIFY(refused.waitForExit());
        QVERIFY2(refused.out().contains("this bot belongs to another user"), refused.both().constData());
        QVERIFY(!refused.out().contains("Quarvel Test"));
        bot.server->sendChatEvent(5, 0, 0, "Alice", "still running");
        QVERIFY(p.waitForOutput("still running"));
    }

    void secondBotOnTheFolderRefusesAndStaleSocketIsReplaced() {
        HeadlessBot bot;
        Program& p = *bot.program;
        QVERIFY2(p.waitForOutput(">>Joined Channel: Quarvel Test"), p.both().constData());
        const std::string settings = bot.dir.read("settings.ini").value_or("");

        Program second({"--headless", "--folder", QString::fromStdString(bot.dir.path().string())});
        QVERIFY(second.waitForExit());
        QCOMPARE(second.exitCode(), 3);
        QVERIFY2(second.err().contains("Another bot is running in"), second.both().constData());
        QVERIFY(second.out().isEmpty());  // it never loaded, so it never wrote
        QCOMPARE(bot.dir.read("settings.ini").value_or(""), settings);
        QVERIFY(p.running());

        TempFolder other;
        leaveStaleSocket(other.path() / "control.sock");
        Program fresh({"--headless", "--folder", QString::fromStdString(other.path().string())});
        QVERIFY2(fresh.waitForOutput("NO SETTINGS FILE FOUND"), fresh.both().constData());
        Program attached({"--attach", QString::fromStdString(other.path().string())});
        QVERIFY2(attached.waitForOutput("NO SETTINGS FILE FOUND"), attached.both().constData());
        fresh.signal(SIGTERM);
        QVERIFY(fresh.waitForExit());
        QCOMPARE(fresh.exitCode(), 0);
    }

    // However two bots meet on one folder, one of them runs and the other ends with status 3 before it
    // touches a file.
    void onlyOneBotRunsOnAFolder() {
        // Started at the same moment: neither finds the other's socket yet.
        for (int round = 0; round < 5; ++round) {
            TempFolder dir;
            Program first(folderArguments(dir.path()));
            Program second(folderArguments(dir.path()));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return !first.running() || !second.running() ||
                           (first.out().contains("NO SETTINGS FILE FOUND") &&
                            second.out().contains("NO SETTINGS FILE FOUND"));
                },
                kWaitMs));
            QTest::qWait(300);
            QVERIFY2(first.running() != second.running(), (first.both() + second.both()).constData());
            QCOMPARE((first.running() ? second : first).exitCode(), 3);
        }

        // A link planted where the socket belongs is left alone, and so is what it points at; the bot
        // runs without the socket and still keeps the folder to itself.
        TempFolder dir;
        dir.write("target.txt", "kept");
        std::filesystem::create_symlink(dir.path() / "target.txt", dir.path() / "control.sock");
        Program first(folderArguments(dir.path()));
        QVERIFY2(first.waitForOutput("NO SETTINGS FILE FOUND"), first.both().constData());
        QVERIFY(first.err().contains("is in the way"));
        Program second(folderArguments(dir.path()));
        QVERIFY(second.waitForExit());
        QCOMPARE(second.exitCode(), 3);
        QVERIFY(std::filesystem::is_symlink(dir.path() / "control.sock"));
        QCOMPARE(dir.read("target.txt").value_or(""), std::string("kept"));
    }

    // Terminals that flood the socket, send endless lines or never read cost the bot nothing it needs.
    void hostileTerminalsLeaveTheBotAndTheSocketWorking() {
        // Few file handles, so that a flood of connections would use them all up.
        HeadlessBot bot("", {"prlimit", "--nofile=128:128"});
        Program& p = *bot.program;
        QVERIFY2(p.waitForOutput(">>Joined Channel: Quarvel Test"), p.both().constData());
        const std::filesystem::path socketPath = bot.dir.path() / "control.sock";

        std::vector<int> flood;
        for (int i = 0; i < 400; ++i)
            if (const int fd = connectTo(socketPath); fd >= 0) flood.push_back(fd);
        QTest::qWait(500);
        for (const int fd : flood) ::close(fd);
        QTest::qWait(300);
        QVERIFY(p.running());
        {
            Program attached(bot.attachArguments());
            QVERIFY2(attached.waitForOutput(">>Joined Channel: Quarvel Test"), attached.both().constData());
        }
        Program second(folderArguments(bot.dir.path()));
        QVERIFY(second.waitForExit());
        QCOMPARE(second.exitCode(), 3);

        // A line without end is cut off with its terminal; 100 MB are never taken in.
        const int endless = connectTo(socketPath);
        QVERIFY(endless >= 0);
        const std::string block(1 << 20, 'x');
        qint64 sent = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const ssize_t n = ::send(endless, block.data(), block.size(), MSG_NOSIGNAL);
                if (n > 0) sent += n;
                return (n < 0 && errno != EAGAIN) || sent >= 100LL << 20;
            },
            kWaitMs));
        QVERIFY(sent < 100LL << 20);
        QVERIFY(closedByPeer(endless));
        ::close(endless);

        // A terminal that never reads is dropped once too much waits for it; the others go on.
        const int deaf = connectTo(socketPath);
        QVERIFY(deaf >= 0);
        QTest::qWait(200);
        const std::string longTalk(400, 'y');
        // Server notices, which the spam guard does not count.
        for (int i = 0; i < 20000; ++i) bot.server->sendChatEvent(0x12, 0, 0, "", longTalk);
        bot.server->sendChatEvent(0x12, 0, 0, "", "after the flood");
        QVERIFY2(p.waitForOutput("after the flood"), (p.out().right(300) + p.err()).constData());
        QVERIFY(closedByPeer(deaf));
        ::close(deaf);

        // A line typed with a carriage return inside stays one line.
        Program attached(bot.attachArguments());
        QVERIFY2(attached.waitForOutput("after the flood"), attached.both().constData());
        attached.type("first half\r/ver");
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto& lines = bot.server->chatLines();
                return !lines.empty() && lines.back().rfind("first half", 0) == 0;
            },
            kWaitMs));
        QTest::qWait(200);
        QVERIFY(!p.out().contains("Quarvel v1.9.0"));
        QVERIFY(p.running());
    }

    // A signal that comes while the bot starts or saves never costs a file: it ends the bot in order, or
    // (before the bot has touched anything) at once.
    void signalsAtAnyMomentKeepTheFiles() {
        for (const int delayMs : {0, 5, 20, 60, 150}) {
            HeadlessBot bot;
            Program& p = *bot.program;
            QTest::qWait(delayMs);
            p.signal(SIGTERM);
            QVERIFY(p.waitForExit());
            QVERIFY2(!p.exitedNormally() || p.exitCode() == 0, p.both().constData());
            QVERIFY(bot.dir.read("settings.ini").value_or("").find("Profile=Test.ini") != std::string::npos);
            QVERIFY(bot.dir.read("profiles/Test.ini").value_or("").find("server=127.0.0.1") != std::string::npos);
        }
        // A storm of reloads, each saving and loading again, then the end.
        HeadlessBot bot;
        Program& p = *bot.program;
        QVERIFY2(p.waitForOutput(">>Joined Channel: Quarvel Test"), p.both().constData());
        for (int i = 0; i < 50; ++i) p.signal(SIGHUP);
        p.signal(SIGTERM);
        QVERIFY(p.waitForExit());
        QVERIFY(p.exitedNormally());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(bot.dir.read("settings.ini").value_or("").find("Profile=Test.ini") != std::string::npos);
        QVERIFY(bot.log().find("] Quarvel Program Quit...") != std::string::npos);
    }

    // Standard input: an overlong line is dropped whole, binary bytes are typed as they are, and the end
    // of input leaves the bot running.
    void strangeInputIsNeverACommand() {
        HeadlessBot bot;
        Program& p = *bot.program;
        QVERIFY2(p.waitForOutput(">>Joined Channel: Quarvel Test"), p.both().constData());
        p.type(QByteArray(200000, 'z'));
        p.type(QByteArray("\x01\xff\xfe\x00\x7f garbage", 14));
        p.type("after the long line");
        QVERIFY(bot.serverGot("after the long line"));
        for (const std::string& line : bot.server->chatLines())
            QVERIFY2(line.find("zzz") == std::string::npos, line.substr(0, 80).c_str());
        p.endInput();
        QTest::qWait(300);
        QVERIFY(p.running());
        p.signal(SIGTERM);
        QVERIFY(p.waitForExit());
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(HeadlessProgramTest)
#include "headless_program_test.moc"
