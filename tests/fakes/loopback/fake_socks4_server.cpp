/*
 * Accepts one client at a time on a loopback port and buffers its bytes until the SOCKS4 request's
 * user id ends in a zero byte. Each mismatch with the scenario is logged in faults_, and the
 * client gets the scenario's code. A grant is only sent once a relay socket to relayPort has
 * connected. Bytes that arrived after the request wait in inbox_ and are flushed at that point;
 * from then on readClient forwards straight to the target and the target's readyRead forwards
 * back. A newer client replaces the current one, and dropAll tears down the relay whenever the
 * client goes.
 */
#include "fakes/loopback/fake_socks4_server.h"

#include <QHostAddress>
#include <utility>

#include "fakes/loopback/wire.h"

namespace quarvel::test {

namespace {
// Longest user id accepted before the request counts as broken.
constexpr qsizetype kMaxRequest = 8 + 64;
}  // namespace

FakeSocks4Server::FakeSocks4Server(Socks4Scenario scenario, QObject* parent)
    : QObject(parent), scenario_(std::move(scenario)) {
    connect(&server_, &QTcpServer::newConnection, this, &FakeSocks4Server::acceptClient);
    // Port 0 lets the system pick a free port, which port() then reports.
    const bool listening = server_.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(listening);
    Q_UNUSED(listening);
}

FakeSocks4Server::~FakeSocks4Server() {
    // Sockets die with their parents and report their close on the way; nobody may hear it.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) socket->disconnect(this);
    if (target_) target_->disconnect(this);
}

void FakeSocks4Server::acceptClient() {
    // Drains every pending connection; each one closes its predecessor first, so only the newest
    // socket is client_.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        if (client_) closeClient();
        client_ = socket;
        inbox_.clear();
        request_.clear();
        answered_ = false;
        requestVerified_ = false;
        // The socket == client_ check keeps a replaced socket's late data or close from touching
        // the newer client's state.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket == client_) readClient();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == client_) dropAll();
            socket->deleteLater();
        });
        emit clientConnected();
    }
}

// The target's signals are cut before it is closed, so its disconnected handler (closeClient)
// cannot run again from here; clientDisconnected fires once however often this is called.
void FakeSocks4Server::dropAll() {
    if (target_) {
        target_->disconnect(this);
        target_->disconnectFromHost();
        target_->deleteLater();
        target_ = nullptr;
    }
    if (client_) {
        client_ = nullptr;
        emit clientDisconnected();
    }
}

void FakeSocks4Server::closeClient() {
    // Captured first because dropAll nulls client_; the later disconnected signal then finds
    // socket != client_ and only schedules deletion.
    QTcpSocket* socket = client_;
    dropAll();
    if (socket) socket->disconnectFromHost();
}

void FakeSocks4Server::readClient() {
    const QByteArray bytes = client_->readAll();
    if (relaying()) {
        toTarget_ += bytes.size();
        target_->write(bytes);
        return;
    }
    inbox_.append(bytes);
    if (answered_ || !request_.isEmpty()) return;  // waiting for the target; keep the bytes for the relay

    // BYTE version 4, BYTE command 1, WORD port (big-endian), BYTE[4] IPv4 address, NT user id
    const qsizetype end = inbox_.size() > 8 ? inbox_.indexOf('\0', 8) : -1;
    if (end < 0) {
        if (inbox_.size() > kMaxRequest) {
            faults_.append("SOCKS request has no terminated user id");
            // The whole inbox becomes the request so answer can still echo its bytes 2 to 7.
            request_ = inbox_;
            answer(0x5B);
        }
        return;
    }
    // The request keeps its zero byte; anything after it stays in inbox_ for the relay.
    request_ = inbox_.left(end + 1);
    inbox_.remove(0, end + 1);
    emit requestReceived();

    // Unsigned bytes, so values of 0x80 and up compare and print as 0 to 255.
    const auto byte = [this](int i) { return static_cast<std::uint8_t>(request_[i]); };
    const auto before = faults_.size();
    if (byte(0) != 0x04) faults_.append(QStringLiteral("SOCKS version is %1").arg(byte(0)));
    if (byte(1) != 0x01) faults_.append(QStringLiteral("SOCKS command is %1").arg(byte(1)));
    const quint16 port = static_cast<quint16>(byte(2) << 8 | byte(3));
    if (port != scenario_.expectedPort) faults_.append(QStringLiteral("SOCKS port is %1").arg(port));
    for (int i = 0; i < 4; ++i) {
        if (byte(4 + i) != scenario_.expectedAddress[i]) {
            // The address is reported once, all four bytes, at the first one that differs.
            faults_.append(QStringLiteral("SOCKS address is %1.%2.%3.%4")
                               .arg(byte(4))
                               .arg(byte(5))
                               .arg(byte(6))
                               .arg(byte(7)));
            break;
        }
    }
    // Compares everything from offset 8, terminator included, with the ten bytes of anonymous plus
    // its zero; the fault text drops the terminator.
    if (request_.mid(8) != QByteArray("anonymous", 10)) {
        faults_.append("SOCKS user id is \"" + QString::fromLatin1(request_.mid(8, request_.size() - 9)) +
                       "\"");
    }
    // Exactly 18 bytes means the 8-byte header plus nine letters and the zero, with nothing extra.
    requestVerified_ = faults_.size() == before && request_.size() == 18;

    // A rejecting scenario answers its own code even to a correct request; a granting one answers
    // 0x5B to a faulty request and never opens the relay.
    if (scenario_.replyCode != 0x5A || !requestVerified_) {
        answer(scenario_.replyCode != 0x5A ? scenario_.replyCode : 0x5B);
        return;
    }
    startRelay();
}

void FakeSocks4Server::startRelay() {
    auto* target = new QTcpSocket(this);
    target_ = target;
    // The grant waits for the target's connection, so a failed connection can still be answered
    // 0x5B by errorOccurred.
    connect(target, &QTcpSocket::connected, this, [this] {
        answer(0x5A);
        if (!inbox_.isEmpty() && client_) {
            toTarget_ += inbox_.size();
            target_->write(inbox_);
            inbox_.clear();
        }
    });
    connect(target, &QTcpSocket::readyRead, this, [this, target] {
        const QByteArray bytes = target->readAll();
        if (!client_) return;
        toClient_ += bytes.size();
        client_->write(bytes);
    });
    connect(target, &QTcpSocket::disconnected, this, [this] { closeClient(); });
    // Errors after an answer are ignored, because answered_ is already set.
    connect(target, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (!answered_) answer(0x5B);
    });
    target->connectToHost(QHostAddress::LocalHost, scenario_.relayPort);
}

void FakeSocks4Server::answer(std::uint8_t code) {
    if (!client_ || answered_) return;
    answered_ = true;
    // BYTE 0, BYTE code, WORD port, BYTE[4] address (echoed from the request; zeros when it was broken)
    QByteArray reply = WireWriter().byte(0).byte(code).data();
    reply.append(request_.size() >= 8 ? request_.mid(2, 6) : QByteArray(6, '\0'));
    client_->write(reply);
    // Flushing before closeClient lets the 8-byte reply leave before the hang-up.
    if (code != 0x5A && scenario_.closeAfterReject) {
        client_->flush();
        closeClient();
    }
}

}  // namespace quarvel::test
