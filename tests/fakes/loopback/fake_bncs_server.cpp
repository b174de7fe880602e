/*
 * Runs a one-client loopback chat server for tests. The constructor builds the single known
 * account record and listens on a free localhost port. acceptClient resets the per-connection
 * state for each new socket. readClient drops the leading protocol byte, then cuts the byte stream
 * into FF-id-length frames for handle. handle logs each packet and routes it by id to a checker,
 * which records faults and answers through sendPacket. Every reply, chat event and quota error
 * goes through the paced writer, and the writer's chunk size is read again from the scenario
 * before each write.
 */
#include "fakes/loopback/fake_bncs_server.h"

#include <QHostAddress>
#include <chrono>
#include <utility>

#include "fakes/loopback/bncs_support.h"
#include "fakes/loopback/wire.h"
#include "keyhash/password_hash.h"

namespace quarvel::test {

FakeBncsServer::FakeBncsServer(BncsScenario scenario, QObject* parent)
    : QObject(parent), scenario_(std::move(scenario)) {
    // Only an existing account gets a password hash, NLS salt and verifier; otherwise the name
    // stays empty and those three optionals stay unset.
    if (scenario_.accountExists) {
        account_.name = scenario_.accountName;
        account_.passwordHash = keyhash::hashPassword(scenario_.password);
        account_.salt = scenario_.nlsSalt;
        account_.verifier = nls::verifier(scenario_.accountName, scenario_.password, scenario_.nlsSalt);
    }
    connect(&server_, &QTcpServer::newConnection, this, &FakeBncsServer::acceptClient);
    // Port 0 lets the system pick a free port, which tests read back through port(). Q_UNUSED
    // covers release builds, where Q_ASSERT compiles away and the variable is otherwise unused.
    const bool listening = server_.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(listening);
    Q_UNUSED(listening);
}

FakeBncsServer::~FakeBncsServer() {
    // The accepted sockets die with server_ and report their close on the way; nobody may hear it.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) socket->disconnect(this);
    writer_.detach();
}

void FakeBncsServer::acceptClient() {
    // Loops so that one newConnection signal drains every pending socket, since several may queue
    // up before this slot runs.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The newest connection wins: a bot that reconnects may do so before its old socket's close arrives.
        if (client_) closeClient();
        client_ = socket;
        ++connections_;
        // Whatever a half-finished exchange left behind is cleared, so a reconnecting bot must
        // send the protocol byte and redo the logon. received_, sent_, the verdicts, the chat
        // records and faults_ carry over across connections.
        inbox_.clear();
        sawProtocolByte_ = false;
        clientToken_.reset();
        clientKey_.reset();
        sentServerToken_.reset();
        uniqueName_.clear();
        loggedOn_ = false;
        quota_.emplace(scenario_.serverName);  // a new connection starts with an empty window
        writer_.setChunkSize(scenario_.replyChunkSize);
        writer_.attach(socket);
        // Each lambda captures its own socket and compares it with client_, so a socket replaced
        // by a newer connection is ignored. It is still deleted when it closes.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket == client_) readClient();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == client_) dropClient();
            socket->deleteLater();
        });
        emit clientConnected();
    }
}

// Forgets the client without closing it. It runs when the peer disconnects and, through
// closeClient, before the server closes the socket itself.
void FakeBncsServer::dropClient() {
    writer_.detach();
    client_ = nullptr;
    inbox_.clear();
    emit clientDisconnected();
}

void FakeBncsServer::closeClient() {
    // The pointer is saved because dropClient clears client_. Dropping first means the
    // disconnected handler sees a different client_ and does not run dropClient a second time, so
    // clientDisconnected fires once per client.
    QTcpSocket* socket = client_;
    if (!socket) return;
    dropClient();
    socket->disconnectFromHost();
}

void FakeBncsServer::fault(const QString& text) { faults_.append(text); }

void FakeBncsServer::sendRaw(const QByteArray& bytes) {
    writer_.setChunkSize(scenario_.replyChunkSize);
    writer_.write(bytes);
}

void FakeBncsServer::sendPacket(std::uint8_t id, const QByteArray& body) {
    // Counted per id before framing, so sentCount includes keep-alives and chat events sent by
    // tests as well as replies.
    ++sent_[id];
    sendRaw(bncsFrame(id, body));
}

int FakeBncsServer::sentCount(std::uint8_t id) const {
    const auto it = sent_.find(id);
    return it == sent_.end() ? 0 : it->second;
}

void FakeBncsServer::sendChatEvent(std::uint32_t event, std::uint32_t flags, std::uint32_t ping,
                                   const std::string& name, const std::string& text) {
    // DWORD event, DWORD flags, DWORD ping, DWORD IP, DWORD account number, DWORD registration authority,
    // NT name, NT text
    sendPacket(0x0F, WireWriter()
                         .dword(event)
                         .dword(flags)
                         .dword(ping)
                         .dword(0)
                         .dword(0xBAADF00D)
                         .dword(0xBAADF00D)
                         .ntString(name)
                         .ntString(text)
                         .data());
}

void FakeBncsServer::onPacket(std::uint8_t id, std::function<void(const QByteArray&)> callback) {
    // A later registration for the same id replaces the earlier one; each id has at most one
    // callback.
    callbacks_[id] = std::move(callback);
}

int FakeBncsServer::count(std::uint8_t id) const {
    int n = 0;
    for (const ReceivedPacket& p : received_) n += p.id == id;
    return n;
}

std::optional<QByteArray> FakeBncsServer::lastBody(std::uint8_t id) const {
    // Searches from the newest packet, so the latest body with this id is returned; nullopt when
    // none arrived.
    for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
        if (it->id == id) return it->body;
    }
    return std::nullopt;
}

void FakeBncsServer::readClient() {
    // Bytes pile up in inbox_ across readyRead signals, because TCP may split one frame or merge
    // several.
    inbox_.append(client_->readAll());
    // The 0x01 byte is expected once per connection, before the first frame. An empty read leaves
    // the check for the next signal.
    if (!sawProtocolByte_) {
        if (inbox_.isEmpty()) return;
        if (static_cast<std::uint8_t>(inbox_[0]) != 0x01) {
            fault(QStringLiteral("first byte is 0x%1, not the protocol byte 0x01")
                      .arg(static_cast<std::uint8_t>(inbox_[0]), 2, 16, QLatin1Char('0')));
            closeClient();
            return;
        }
        sawProtocolByte_ = true;
        inbox_.remove(0, 1);
    }
    // FF id len16 body
    while (client_ && inbox_.size() >= 4) {
        if (static_cast<std::uint8_t>(inbox_[0]) != 0xFF) {
            fault(QStringLiteral("packet starts with 0x%1, not 0xFF")
                      .arg(static_cast<std::uint8_t>(inbox_[0]), 2, 16, QLatin1Char('0')));
            closeClient();
            return;
        }
        WireReader header(inbox_.left(4));
        header.byte();
        const std::uint8_t id = header.byte();
        const std::uint16_t length = header.word();
        // The length counts the 4 header bytes, so a length of 12 gives an 8-byte body. Anything
        // below 4 is refused, since a zero length would remove nothing and repeat the same frame
        // forever.
        if (length < 4) {
            fault(QStringLiteral("packet 0x%1 gives length %2").arg(id, 2, 16, QLatin1Char('0')).arg(length));
            closeClient();
            return;
        }
        // A partial frame waits in inbox_ until more bytes arrive.
        if (inbox_.size() < length) return;
        const QByteArray body = inbox_.mid(4, length - 4);
        inbox_.remove(0, length);
        handle(id, body);
    }
}

void FakeBncsServer::handle(std::uint8_t id, const QByteArray& body) {
    // The packet is logged before dispatch, so count and lastBody already include it inside its
    // handler and callback.
    received_.push_back({id, body});
    switch (id) {
        case 0x50:
            onAuthInfo(body);
            break;
        case 0x51:
            onAuthCheck(body);
            break;
        case 0x3A:
            onLogon(body);
            break;
        case 0x3D:
            onCreateAccount(body);
            break;
        case 0x52:
            onNlsCreate(body);
            break;
        case 0x53:
            onNlsLogon(body);
            break;
        case 0x54:
            onNlsProof(body);
            break;
        case 0x0A:
            onEnterChat(body);
            break;
        case 0x0C:
            onJoinChannel(body);
            break;
        default:
            onSimplePacket(id, body);
            break;
    }
    // The signal and callback run after the server's own answer, even when the handler closed the
    // client, so a callback's packets follow the reply.
    emit packetReceived(id);
    if (auto it = callbacks_.find(id); it != callbacks_.end()) it->second(body);
}

void FakeBncsServer::onSimplePacket(std::uint8_t id, const QByteArray& body) {
    WireReader r(body);
    const QString name = QStringLiteral("0x%1").arg(id, 2, 16, QLatin1Char('0'));
    switch (id) {
        case 0x00:
            if (!body.isEmpty()) fault(name + " keep-alive carries a body");
            // The keep-alive is echoed only in the open-family shape; otherwise it gets no answer.
            if (scenario_.openFamily) reply(0x00, {});
            break;
        case 0x0B:  // product code, 4 bytes
            if (body != fourCcBytes(scenario_.product)) fault(name + " does not carry the product code");
            break;
        case 0x0E: {  // NT text
            const std::string text = r.ntString();
            if (!r.exact()) fault(name + " is not one NT string");
            if (!loggedOn_) fault(name + " chat text sent before the logon passed");
            // The line is recorded even when faults were logged. Only lines sent after the logon
            // are passed to the quota.
            chatLines_.push_back(text);
            if (scenario_.enforceQuota && loggedOn_) applyQuota(text);
            break;
        }
        case 0x14:
            if (body != QByteArray("tenb")) fault(name + " does not carry \"tenb\"");
            break;
        case 0x25:  // DWORD
            // Echoed values are kept in arrival order, so tests can compare them with the ping the
            // scenario sent.
            pingReplies_.push_back(r.dword());
            if (!r.exact()) fault(name + " is not one DWORD");
            break;
        case 0x59: {  // NT address
            email_ = r.ntString();
            if (!r.exact()) fault(name + " is not one NT string");
            break;
        }
        // Any other id stays in received_ but gets neither a fault nor an answer.
        default:
            break;
    }
}

void FakeBncsServer::applyQuota(const std::string& line) {
    // A scenario clock keeps quota timing deterministic. Without one, steady-clock milliseconds
    // are used; only their differences matter.
    const std::uint64_t now =
        scenario_.quotaClock
            ? scenario_.quotaClock()
            : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    // quota_ is engaged here, since acceptClient emplaced it before any packet of this connection.
    const ServerQuota::Result r = quota_->receive(now, line);
    switch (r.verdict) {
        case ServerQuota::Verdict::Accepted:
            acceptedLines_.push_back(line);
            break;
        case ServerQuota::Verdict::Disconnect:
            ++quotaDisconnects_;
            // closeClient clears inbox_ and ends the readClient loop, so any later frames already
            // received are discarded.
            closeClient();
            break;
        // Any other verdict is a drop: its error text is kept and sent back as chat event 19 with
        // an empty name.
        default:
            quotaErrors_.push_back(r.error);
            sendChatEvent(19, 0, 0, "", r.error);
            break;
    }
}

void FakeBncsServer::onEnterChat(const QByteArray& body) {
    // NT account name, NT statstring
    WireReader r(body);
    const std::string name = r.ntString();
    const std::string stat = r.ntString();
    // These faults are recorded but do not stop the reply.
    if (!r.exact()) fault("0x0a is not two NT strings");
    if (!loggedOn_) fault("0x0a sent before the logon passed");
    if (!sameName(name, account_.name)) {
        fault(QStringLiteral("0x0a names %1, the account is %2")
                  .arg(QString::fromStdString(name), QString::fromStdString(account_.name)));
    }
    // The unique name is used in the reply and in later channel events for the bot. It is the
    // scenario's value when set, else the name the bot sent.
    uniqueName_ = scenario_.uniqueName.empty() ? name : scenario_.uniqueName;
    const std::string statstring =
        scenario_.statstring.empty() ? fourCcBytes(scenario_.product).toStdString() : scenario_.statstring;
    reply(0x0A, WireWriter().ntString(uniqueName_).ntString(statstring).ntString(name).data());
}

void FakeBncsServer::onJoinChannel(const QByteArray& body) {
    // DWORD flags (1 first join into the default channel, 2 forced join), NT channel
    WireReader r(body);
    const std::uint32_t flags = r.dword();
    const std::string requested = r.ntString();
    if (!r.exact()) fault("0x0c is not a DWORD and an NT string");
    if (!loggedOn_) {
        fault("0x0c sent before the logon passed");
        return;
    }
    // Flags 1 always joins the scenario's default channel, whatever name was requested. Any other
    // flags value joins the requested name.
    channel_ = flags == 1 ? scenario_.defaultChannel : requested;
    // Falls back to the account name when no 0x0a has set a unique name on this connection.
    const std::string self = uniqueName_.empty() ? account_.name : uniqueName_;
    sendChatEvent(7, scenario_.selfFlags, 0, self, channel_);
    if (scenario_.sendSelfInChannel) {
        const std::string statstring = scenario_.statstring.empty()
                                           ? fourCcBytes(scenario_.product).toStdString()
                                           : scenario_.statstring;
        sendChatEvent(1, scenario_.selfFlags, scenario_.selfPing, self, statstring);
    }
}

}  // namespace quarvel::test
