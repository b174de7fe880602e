/*
 * Adapts QTcpSocket to the Transport port. Socket signals reach the on* handlers, which turn them
 * into connected, data, closed and error events; finished_ keeps a session from reporting both a
 * close and an error. When a public method is on the stack, raise() holds events back until the
 * next event-loop pass. Held events carry the current session_ and are dropped once connect() or
 * close() starts a new session. While dropping_ is set, the signals from our own abort() are
 * ignored. A duplicated descriptor tells a reset by the peer apart from an orderly close.
 */
#include "app/qt_transport.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>
#include <QTimer>
#include <utility>

namespace quarvel {
namespace {

struct SocketError {
    int number;
    const char* description;
};

// Every failure is reported as one of these number and text pairs; onError, onConnectTimeout and
// onDisconnected choose which.
constexpr SocketError kAborted{10053, "Connection is aborted due to timeout or other failure"};
constexpr SocketError kReset{10054, "Connection is reset by remote side"};
constexpr SocketError kTimedOut{10060, "Connection timed out"};
constexpr SocketError kRefused{10061, "Connection is forcefully rejected"};
constexpr SocketError kNoData{11004, "Valid name, no data record of requested type"};
constexpr SocketError kNoRoute{10065, "No route to host"};

// Raises the call depth for as long as a public method runs, early returns included; raise() reads
// that depth.
class CallScope {
  public:
    explicit CallScope(int& depth) : depth_(depth) { ++depth_; }
    ~CallScope() { --depth_; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

  private:
    int& depth_;
};

}  // namespace

QtTransport::QtTransport(int connectTimeoutMs)
    : socket_(std::make_unique<QTcpSocket>()),
      connectTimer_(std::make_unique<QTimer>()),
      connectTimeoutMs_(connectTimeoutMs) {
    // Armed by connect() and stopped once connected, failed or dropped, so it limits only the name
    // lookup plus connecting.
    connectTimer_->setSingleShot(true);
    QObject::connect(connectTimer_.get(), &QTimer::timeout, socket_.get(), [this] { onConnectTimeout(); });
    QTcpSocket* s = socket_.get();
    QObject::connect(s, &QTcpSocket::connected, s, [this] { onConnected(); });
    QObject::connect(s, &QTcpSocket::readyRead, s, [this] { onReadyRead(); });
    QObject::connect(s, &QTcpSocket::disconnected, s, [this] { onDisconnected(); });
    QObject::connect(s, &QTcpSocket::errorOccurred, s,
                     [this](QAbstractSocket::SocketError e) { onError(static_cast<int>(e)); });
}

QtTransport::~QtTransport() {
    connectTimer_->stop();
    // Removing the signal connections before abort() keeps the abort's signals from calling
    // handlers on a half-destroyed object.
    socket_->disconnect();
    socket_->abort();
    releasePeerWatch();
}

void QtTransport::watchPeer() {
    releasePeerWatch();
    const auto fd = socket_->socketDescriptor();
    // A duplicate keeps the kernel socket reachable after Qt closes its own descriptor. With no
    // descriptor, peerWatchFd_ stays -1 and resetByPeer answers false.
    if (fd >= 0) peerWatchFd_ = ::fcntl(static_cast<int>(fd), F_DUPFD_CLOEXEC, 0);
}

bool QtTransport::resetByPeer() const {
    if (peerWatchFd_ < 0) return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    // If the query fails, the close is treated as orderly.
    if (::getsockopt(peerWatchFd_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return false;
    return info.tcpi_state == TCP_CLOSE;  // an orderly close leaves the connection in CLOSE_WAIT
}

void QtTransport::releasePeerWatch() {
    if (peerWatchFd_ >= 0) ::close(peerWatchFd_);
    peerWatchFd_ = -1;
}

void QtTransport::setEvents(TransportEvents events) { events_ = std::move(events); }

void QtTransport::connect(const std::string& host, uint16_t port) {
    CallScope scope(inCall_);
    // Aborting the old socket and bumping session_ stop any events still queued for the previous
    // connection from reaching the caller.
    dropSocket();
    ++session_;
    finished_ = false;
    failed_ = false;
    connectTimer_->start(connectTimeoutMs_);
    socket_->connectToHost(QString::fromStdString(host), port);
}

void QtTransport::send(std::string_view bytes) {
    CallScope scope(inCall_);
    // Before the connection is up or after it ends, the bytes are dropped silently.
    if (bytes.empty() || socket_->state() != QAbstractSocket::ConnectedState) return;
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void QtTransport::close() {
    CallScope scope(inCall_);
    // Hand what was sent last to the system before dropping the connection.
    if (socket_->state() == QAbstractSocket::ConnectedState) socket_->flush();
    dropSocket();
    // close() raises no closed event: dropSocket silences the abort's signals, and the new session
    // discards events already queued.
    ++session_;
    finished_ = false;
    failed_ = false;
}

SocketState QtTransport::state() const {
    // failed_ wins over the socket's own state: after an error the port answers Error until
    // connect() or close() resets it.
    if (failed_) return SocketState::Error;
    switch (socket_->state()) {
        case QAbstractSocket::HostLookupState:
        case QAbstractSocket::ConnectingState:
            return SocketState::Connecting;
        case QAbstractSocket::ConnectedState:
            return SocketState::Connected;
        default:
            return SocketState::Closed;
    }
}

void QtTransport::dropSocket() {
    connectTimer_->stop();
    // abort() can emit disconnected and error while it runs, and the handlers return early while
    // this flag is set.
    dropping_ = true;
    socket_->abort();
    dropping_ = false;
    releasePeerWatch();
}

void QtTransport::onConnected() {
    if (dropping_ || finished_) return;
    connectTimer_->stop();
    watchPeer();
    raise([this] {
        if (events_.connected) {
            // Copying the handler before the call lets it replace the events through setEvents
            // without destroying the function that is running.
            auto handler = events_.connected;
            handler();
        }
    });
}

void QtTransport::onReadyRead() {
    if (dropping_ || finished_) return;
    QByteArray bytes = socket_->readAll();
    if (bytes.isEmpty()) return;
    // The bytes are moved into the event, so a deferred delivery still owns them.
    raise([this, bytes = std::move(bytes)] {
        if (events_.data) {
            auto handler = events_.data;
            handler(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        }
    });
}

void QtTransport::onDisconnected() {
    if (dropping_ || finished_) return;
    // The peer's last bytes come before its close; their handler may close or reconnect us.
    const unsigned session = session_;
    if (socket_->bytesAvailable() > 0) onReadyRead();
    // Example: if the data handler calls close(), session_ goes from 3 to 4, and no closed event
    // is raised for the abandoned connection.
    if (session != session_ || finished_) return;
    // A reset is reported as an error rather than as a close.
    if (resetByPeer()) {
        releasePeerWatch();
        return reportError(kReset.number, kReset.description);
    }
    releasePeerWatch();
    finished_ = true;
    connectTimer_->stop();
    raise([this] {
        if (events_.closed) {
            auto handler = events_.closed;
            handler();
        }
    });
}

void QtTransport::onError(int qtError) {
    if (dropping_ || finished_) return;
    // The state at the time of the error separates a live connection that dropped (a reset) from
    // an attempt that never reached the host.
    const bool wasConnected = socket_->state() == QAbstractSocket::ConnectedState;
    switch (static_cast<QAbstractSocket::SocketError>(qtError)) {
        case QAbstractSocket::RemoteHostClosedError:
            // A closing peer is no failure; its disconnected signal becomes the closed event.
            if (socket_->state() == QAbstractSocket::UnconnectedState) onDisconnected();
            return;
        case QAbstractSocket::ConnectionRefusedError:
            return reportError(kRefused.number, kRefused.description);
        case QAbstractSocket::HostNotFoundError:
            return reportError(kNoData.number, kNoData.description);
        case QAbstractSocket::SocketTimeoutError:
            return reportError(kTimedOut.number, kTimedOut.description);
        case QAbstractSocket::NetworkError:
            if (wasConnected) return reportError(kReset.number, kReset.description);
            return reportError(kNoRoute.number, kNoRoute.description);  // no network: not the server's doing
        default:
            return reportError(kAborted.number, kAborted.description);
    }
}

void QtTransport::onConnectTimeout() {
    // A timeout that races with a finished connection attempt, or with an end already reported,
    // does nothing.
    if (finished_ || socket_->state() == QAbstractSocket::ConnectedState) return;
    // Dropping first, with its signals silenced, means the time-out is the only error this session
    // reports.
    dropSocket();
    reportError(kTimedOut.number, kTimedOut.description);
}

void QtTransport::reportError(int number, const char* description) {
    finished_ = true;
    failed_ = true;
    connectTimer_->stop();
    raise([this, number, text = std::string(description)] {
        if (events_.error) {
            auto handler = events_.error;
            handler(number, text);
        }
    });
}

// Example: a signal that arrives while connect(), send() or close() is running finds inCall_ at 1,
// so its event waits and the caller's call returns first.
void QtTransport::raise(std::function<void()> event) {
    if (inCall_ == 0) {
        event();
        return;
    }
    // The socket is the context, so a queued event dies with the socket and never runs after the
    // port is destroyed.
    QTimer::singleShot(0, socket_.get(), [this, session = session_, event = std::move(event)] {
        if (session == session_) event();
    });
}

}  // namespace quarvel
