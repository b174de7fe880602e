/*
 * Runs a one-client BNLS loopback server. acceptClient replaces any earlier client and, when the
 * scenario holds a server code, sends 0x0E at once. readClient cuts the stream into length-first
 * frames, and handle records each one and dispatches it by id. The version-check and authorisation
 * handlers compare request fields with the scenario and add one readable fault per mismatch. They
 * still answer, so a test can inspect the verdicts while the client carries on. Writes go through
 * the paced writer, and its chunk size is read again before each write.
 */
#include "fakes/loopback/fake_bnls_server.h"

#include <QHostAddress>
#include <utility>

#include "fakes/loopback/bnls_checksum.h"
#include "fakes/loopback/wire.h"

namespace quarvel::test {

namespace {
// Formats a value as 0x followed by eight zero-padded hex digits; for example, 26 gives
// 0x0000001a.
QString hex32(std::uint32_t v) { return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')); }
}  // namespace

FakeBnlsServer::FakeBnlsServer(BnlsScenario scenario, QObject* parent)
    : QObject(parent), scenario_(std::move(scenario)) {
    connect(&server_, &QTcpServer::newConnection, this, &FakeBnlsServer::acceptClient);
    const bool listening = server_.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(listening);
    Q_UNUSED(listening);
}

FakeBnlsServer::~FakeBnlsServer() {
    // The accepted sockets die with server_ and report their close on the way; nobody may hear it.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) socket->disconnect(this);
    writer_.detach();
}

void FakeBnlsServer::acceptClient() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The newest connection wins. Only the inbox is reset, so nlsRevision_, the verdicts and
        // faults_ carry over to the new client.
        if (client_) closeClient();
        client_ = socket;
        inbox_.clear();
        writer_.setChunkSize(scenario_.replyChunkSize);
        writer_.attach(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket == client_) readClient();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == client_) dropClient();
            socket->deleteLater();
        });
        emit clientConnected();
        // DWORD server code
        if (scenario_.serverCode) sendPacket(0x0E, WireWriter().dword(*scenario_.serverCode).data());
    }
}

void FakeBnlsServer::dropClient() {
    writer_.detach();
    client_ = nullptr;
    inbox_.clear();
    emit clientDisconnected();
}

// The pointer is saved because dropClient clears client_. The disconnected handler then sees a
// different client_ and skips a second dropClient.
void FakeBnlsServer::closeClient() {
    QTcpSocket* socket = client_;
    if (!socket) return;
    dropClient();
    socket->disconnectFromHost();
}

void FakeBnlsServer::sendRaw(const QByteArray& bytes) {
    writer_.setChunkSize(scenario_.replyChunkSize);
    writer_.write(bytes);
}

void FakeBnlsServer::sendPacket(std::uint8_t id, const QByteArray& body) { sendRaw(bnlsFrame(id, body)); }

int FakeBnlsServer::count(std::uint8_t id) const {
    int n = 0;
    for (const ReceivedPacket& p : received_) n += p.id == id;
    return n;
}

void FakeBnlsServer::readClient() {
    inbox_.append(client_->readAll());
    // len16 id body
    while (client_ && inbox_.size() >= 3) {
        WireReader header(inbox_.left(3));
        const std::uint16_t length = header.word();
        const std::uint8_t id = header.byte();
        // The length counts the 3 header bytes, so a length of 7 gives a 4-byte body. Anything
        // below 3 is refused, since such a frame would consume nothing and repeat forever.
        if (length < 3) {
            faults_.append(QStringLiteral("BNLS packet 0x%1 gives length %2")
                               .arg(id, 2, 16, QLatin1Char('0'))
                               .arg(length));
            closeClient();
            return;
        }
        // A partial frame stays in inbox_ until more bytes arrive.
        if (inbox_.size() < length) return;
        const QByteArray body = inbox_.mid(3, length - 3);
        inbox_.remove(0, length);
        handle(id, body);
    }
}

void FakeBnlsServer::handle(std::uint8_t id, const QByteArray& body) {
    received_.push_back({id, body});
    switch (id) {
        case 0x1A:
            onVersionCheck(body);
            break;
        case 0x0F:
            onAuthorizeProof(body);
            break;
        case 0x0D: {
            // DWORD NLS revision
            WireReader r(body);
            nlsRevision_ = r.dword();
            if (!r.exact()) faults_.append("BNLS 0x0d is not one DWORD");
            // The answer depends only on the scenario and is sent even when the body has the wrong
            // size.
            sendPacket(0x0D, WireWriter().dword(scenario_.nlsRevisionAccepted ? 1 : 0).data());
            break;
        }
        // Unknown ids are recorded and faulted but get no reply, and the connection stays open.
        default:
            faults_.append(QStringLiteral("BNLS packet 0x%1 is not one this server answers")
                               .arg(id, 2, 16, QLatin1Char('0')));
            break;
    }
    emit packetReceived(id);
}

void FakeBnlsServer::onVersionCheck(const QByteArray& body) {
    // DWORD product id, DWORD flags, DWORD cookie, FILETIME archive time, NT archive name, NT formula
    WireReader r(body);
    const std::uint32_t product = r.dword(), flags = r.dword(), cookie = r.dword();
    const std::uint64_t fileTime = r.qword();
    const std::string archive = r.ntString();
    const std::string formula = r.ntString();
    // The request counts as verified only if none of the checks below appends a fault.
    const auto before = faults_.size();
    if (!r.exact()) faults_.append("BNLS 0x1a does not have the fields of the version check");
    if (scenario_.expectedProductId && product != *scenario_.expectedProductId) {
        faults_.append("BNLS 0x1a product id is " + hex32(product));
    }
    // Flags must be zero; there is no scenario setting for them.
    if (flags != 0) faults_.append("BNLS 0x1a flags are " + hex32(flags));
    if (scenario_.expectedFileTime && fileTime != *scenario_.expectedFileTime) {
        faults_.append(
            QStringLiteral("BNLS 0x1a archive time is 0x%1").arg(fileTime, 16, 16, QLatin1Char('0')));
    }
    if (scenario_.expectedArchiveName && archive != *scenario_.expectedArchiveName) {
        faults_.append("BNLS 0x1a archive name is \"" + QString::fromLatin1(archive.c_str()) + "\"");
    }
    if (scenario_.expectedFormula && formula != *scenario_.expectedFormula) {
        faults_.append("BNLS 0x1a formula is \"" + QString::fromLatin1(formula.c_str()) + "\"");
    }
    versionCheckRequestVerified_ = faults_.size() == before;

    // Success: DWORD 1, DWORD version, DWORD checksum, NT exe info, DWORD cookie, DWORD version byte.
    // Failure: DWORD 0, DWORD cookie.
    WireWriter w;
    // The request's cookie is echoed in both answer shapes, so the client can match the answer to
    // its request.
    if (scenario_.versionCheckSucceeds) {
        w.dword(1)
            .dword(scenario_.exeVersion)
            .dword(scenario_.checksum)
            .ntString(scenario_.exeInfo)
            .dword(cookie)
            .dword(scenario_.versionByte);
    } else {
        w.dword(0).dword(cookie);
    }
    sendPacket(0x1A, w.data());
}

void FakeBnlsServer::onAuthorizeProof(const QByteArray& body) {
    // DWORD checksum
    WireReader r(body);
    const std::uint32_t checksum = r.dword();
    if (!r.exact()) faults_.append("BNLS 0x0f is not one DWORD");
    // Without a server code no 0x0E was sent, so there is nothing to check the proof against and
    // it counts as unverified.
    if (!scenario_.serverCode) {
        faults_.append("BNLS 0x0f sent although no 0x0e was");
        authorizeProofVerified_ = false;
    } else {
        // A body of the wrong size fails even when its first DWORD matches. Unless the scenario
        // forces a status, the reply below sends 0 for a verified proof and 1 otherwise.
        authorizeProofVerified_ =
            r.exact() && checksum == bnlsChecksum(scenario_.password, *scenario_.serverCode);
    }
    // DWORD status
    sendPacket(
        0x0F, WireWriter().dword(scenario_.authorizeStatus.value_or(authorizeProofVerified_ ? 0 : 1)).data());
}

}  // namespace quarvel::test
