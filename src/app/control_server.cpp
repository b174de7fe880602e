/*
 * Serves the console of a bot without a window over a Unix socket in its folder. listen takes an
 * exclusive lock on the folder, probes any socket file already there, then opens an owner-only
 * server. accept admits only peers with the same effective user id, up to kMaxTerminals, replays
 * the backlog and subscribes each to live lines. read splits incoming bytes into lines for the
 * typed callback, and drop unsubscribes and discards a client; clients_ ties each socket to its
 * listener id and unfinished input.
 */
#include "app/control_server.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>
#include <cerrno>

namespace quarvel {

// SO_PEERCRED asks the kernel for the connecting process's credentials; the uid is widened to long
// so that -1 can mark failure.
long peerUserId(qintptr socketDescriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

ControlServer::ControlServer(TerminalConsole& console, std::function<void(const std::string&)> typed)
    : console_(console), typed_(std::move(typed)) {}

// Listeners are removed first so the console no longer calls lambdas that capture this;
// disconnecting the sockets keeps their signals from reaching a destroyed server.
ControlServer::~ControlServer() {
    for (Client& c : clients_) {
        console_.removeListener(c.listener);
        if (c.socket) c.socket->disconnect(this);
    }
    if (server_) {
        server_->close();  // removes the socket file
        delete server_;
    }
    if (folderLock_ >= 0) ::close(folderLock_);
}

ControlServer::Started ControlServer::listen(const std::filesystem::path& folder) {
    path_ = folder / kSocketName;
    const QString name = QString::fromStdString(path_.string());
    const std::string otherBot = "Another bot is running in " + folder.string() +
                                 "; two bots in one folder would overwrite each other's files.";
    // The socket alone cannot keep two bots out: two bots starting at once both find no socket, and the
    // second one's socket replaces the first one's. A lock on the folder settles it; the kernel lets go
    // of it when the bot ends, however it ends.
    folderLock_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed open, or a flock failure other than EWOULDBLOCK, leaves folderLock_ at -1 and
    // start-up goes on without the lock; only a lock held elsewhere refuses.
    if (folderLock_ >= 0 && ::flock(folderLock_, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(folderLock_);
        folderLock_ = -1;
        if (held) return {Outcome::OtherBot, otherBot};
    }
    std::error_code error;
    // symlink_status judges the path itself, not a link's target, and the error_code form does not
    // throw.
    const auto status = std::filesystem::symlink_status(path_, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_socket(status))
            return {Outcome::Failed, path_.string() + " is in the way and is not a socket; move it away."};
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(2000))
            return {Outcome::OtherBot, otherBot};
        QLocalServer::removeServer(name);  // left by a bot that ended without closing it
    }

    server_ = new QLocalServer;
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The socket is born owner-only; the permission bits are set again after, in case the platform
    // created it otherwise.
    const mode_t old = umask(0077);
    const bool ok = server_->listen(name);
    umask(old);
    if (!ok) {
        const bool inUse = server_->serverError() == QAbstractSocket::AddressInUseError;
        const std::string why = server_->errorString().toStdString();
        delete server_;
        server_ = nullptr;
        if (inUse) return {Outcome::OtherBot, "Another bot is starting in " + folder.string() + "."};
        return {Outcome::Failed, "Cannot open " + path_.string() + ": " + why};
    }
    ::chmod(path_.c_str(), 0600);
    QObject::connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
    return {Outcome::Listening, {}};
}

size_t ControlServer::attachedCount() const { return clients_.size(); }

void ControlServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Peers of another user get a notice and are closed; the socket is deleted once
        // disconnected, or at once if it is already unconnected, so it does not wait for a signal
        // that has already passed.
        if (peerUserId(socket->socketDescriptor()) != static_cast<long>(geteuid())) {
            socket->write("quarvel: this bot belongs to another user.\n");
            socket->flush();
            socket->disconnectFromServer();
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->state() == QLocalSocket::UnconnectedState) socket->deleteLater();
            continue;
        }
        if (clients_.size() >= kMaxTerminals) {
            socket->write("quarvel: too many terminals are attached to this bot.\n");
            socket->flush();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The backlog is written before the listener is added, so a new terminal sees older lines
        // first and then live ones.
        for (const ConsoleLine& line : console_.backlog()) socket->write(renderLine(line, true).c_str());
        Client client;
        client.socket = socket;
        client.listener = console_.addListener([this, socket](const ConsoleLine& line) {
            // A terminal that lets more than kMaxPending bytes pile up unsent is dropped rather
            // than letting its buffer grow.
            if (socket->bytesToWrite() > kMaxPending) {
                drop(socket);
                return;
            }
            socket->write(renderLine(line, true).c_str());
        });
        clients_.push_back(std::move(client));
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    }
}

void ControlServer::read(QLocalSocket* socket) {
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [socket](const Client& c) { return c.socket == socket; });
    if (it == clients_.end()) return;
    it->inbox += socket->readAll();
    std::vector<std::string> lines;
    qsizetype start = 0;
    // Each complete line is cut out and a trailing CR removed; for an inbox of "ab\r\ncd" the line
    // "ab" is taken, start becomes 4, and "cd" stays for the next read.
    for (qsizetype end; (end = it->inbox.indexOf('\n', start)) >= 0; start = end + 1) {
        QByteArray line = it->inbox.mid(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        lines.push_back(line.toStdString());
    }
    it->inbox.remove(0, start);
    // Only the unfinished remainder counts against kMaxLine, so a long burst of complete lines is
    // accepted.
    if (it->inbox.size() > kMaxLine) {
        drop(socket);
        return;
    }
    // A typed line may end the bot, and this server with it: nothing of `it` is used after this.
    for (const std::string& line : lines) typed_(line);
}

void ControlServer::drop(QLocalSocket* socket) {
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [socket](const Client& c) { return c.socket == socket; });
    if (it == clients_.end()) return;
    console_.removeListener(it->listener);
    clients_.erase(it);
    // Disconnecting from this before abort keeps the disconnected signal that abort may raise from
    // calling drop again.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

}  // namespace quarvel
