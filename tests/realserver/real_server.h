// The open chat server the real-server tests run against: built once by scripts/peer_server.sh, started
// per test on a free loopback port in a throw-away folder, with accounts seeded as its own plain files.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/temp_folder.h"

namespace quarvel::test {

// The folder holding sbin/bnetd, building it first if needed. Without it, `why` says so in one line:
// the server's source is out of reach (a clone without the shared folder beside it: the tests skip) or
// the build failed (`broken`: the tests fail).
struct ChatServerBuild {
    std::optional<std::filesystem::path> prefix;
    std::string why;
    bool broken = false;
};
ChatServerBuild chatServerBuild();

// The value the server keeps as "passhash1": the five words of the broken SHA-1 of the lower-cased
// password, each printed as eight hex digits.
std::string storedPasswordHash(std::string_view password);

class RealServer {
  public:
    explicit RealServer(std::filesystem::path prefix);
    ~RealServer();
    RealServer(const RealServer&) = delete;
    RealServer& operator=(const RealServer&) = delete;

    // Changes a key of bnetd.conf for the next start.
    void setOption(const std::string& key, const std::string& value) { options_[key] = value; }
    // Writes an account file; an admin may /op others. Every seeded account may log on over the
    // line-based bot protocol the observers use.
    void seedAccount(const std::string& name, const std::string& password, bool admin = false);

    // Starts the server and waits until it accepts connections; false (with the log) if it does not.
    [[nodiscard]] bool start();
    void stop();
    [[nodiscard]] bool restart();

    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] qint64 pid() const { return process_.processId(); }
    [[nodiscard]] bool running() const { return process_.state() == QProcess::Running; }
    [[nodiscard]] std::string log() const;
    [[nodiscard]] const std::filesystem::path& folder() const { return dir_.path(); }

  private:
    void writeConfig();
    [[nodiscard]] bool launch();

    std::filesystem::path prefix_;
    TempFolder dir_;
    QProcess process_;
    std::uint16_t port_ = 0;
    int nextUserId_ = 100;
    std::map<std::string, std::string> options_;
};

// Another user in the channel, logged on over the server's line-based bot protocol: it records every line
// the server sends it, which is what any other member of the channel sees.
class ChatObserver {
  public:
    ChatObserver();

    [[nodiscard]] bool logOn(std::uint16_t port, const std::string& name, const std::string& password);
    // Sends one line: chat text or a server command such as "/join Quarvel Test", paced to stay within
    // the server's line quota.
    void say(const std::string& line);
    // Waits for a line holding `fragment` that arrived after the mark; true when it came.
    [[nodiscard]] bool waitFor(std::string_view fragment, int ms = 20000);
    // Lines from here on are the ones waitFor looks at.
    void mark() { from_ = lines_.size(); }
    [[nodiscard]] bool saw(std::string_view fragment) const;
    [[nodiscard]] bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    [[nodiscard]] std::string transcript() const;
    void close() { socket_.abort(); }

  private:
    void onReadyRead();

    QTcpSocket socket_;
    QElapsedTimer clock_;
    std::deque<std::pair<qint64, int>> sent_;  // when each line went out and its quota units
    std::string pending_;
    std::vector<std::string> lines_;
    size_t from_ = 0;
};

}  // namespace quarvel::test
