// The control socket of a bot without a window: control.sock in the bot folder, for terminals of the
// bot's own user only. Each attached terminal gets the newest console lines, then the live console; its
// typed lines go to the bot like lines typed on standard input.
#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/terminal_console.h"

class QLocalServer;
class QLocalSocket;

namespace quarvel {

class ControlServer : public QObject {
  public:
    static constexpr const char* kSocketName = "control.sock";
    // A typed line longer than this without a line break drops the terminal.
    static constexpr qsizetype kMaxLine = 64 * 1024;
    // Console text a terminal has not taken yet; beyond it the terminal is dropped, the bot runs on.
    static constexpr qint64 kMaxPending = 4 * 1024 * 1024;
    // Terminals attached at once; more are turned away so they cannot use up the bot's file handles.
    static constexpr size_t kMaxTerminals = 32;

    enum class Outcome { Listening, OtherBot, Failed };
    struct Started {
        Outcome outcome;
        std::string message;  // why not listening
    };

    ControlServer(TerminalConsole& console, std::function<void(const std::string& utf8Line)> typed);
    ~ControlServer() override;

    // Refuses when another bot holds the folder (a lock on the folder, held while this server lives) or
    // answers on its socket; a socket file nobody answers on is replaced.
    [[nodiscard]] Started listen(const std::filesystem::path& folder);
    [[nodiscard]] size_t attachedCount() const;

  private:
    struct Client {
        QPointer<QLocalSocket> socket;
        int listener = 0;
        QByteArray inbox;
    };
    void accept();
    void read(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    TerminalConsole& console_;
    std::function<void(const std::string&)> typed_;
    QLocalServer* server_ = nullptr;
    std::filesystem::path path_;
    std::vector<Client> clients_;
    int folderLock_ = -1;
};

// The user id of the process at the other end of a Unix socket; -1 when the kernel does not say.
[[nodiscard]] long peerUserId(qintptr socketDescriptor);

}  // namespace quarvel
