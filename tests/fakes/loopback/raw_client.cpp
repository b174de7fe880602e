/*
 * Connects to a fake server on the local host and appends everything that arrives to one buffer,
 * cutting it into packets under the current framing after each read. Tests wait on take for a
 * packet by id, or on takeRaw for plain bytes. Both run the Qt event loop through QTest::qWaitFor,
 * which is what lets readyRead fire during the wait. Raw framing never cuts, so bytes stay
 * buffered until takeRaw removes them or setFraming switches to a packet format.
 */
#include "fakes/loopback/raw_client.h"

#include <QHostAddress>
#include <QTest>

namespace quarvel::test {

namespace {
// Generous: the fakes answer within milliseconds, but the build machine may be busy.
constexpr int kWaitMs = 10000;
}  // namespace

RawClient::RawClient(Framing framing) : framing_(framing) {
    // The socket is the context object, so this connection ends when the socket is destroyed with
    // the client.
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { onReadyRead(); });
}

bool RawClient::connectTo(quint16 port) {
    socket_.connectToHost(QHostAddress::LocalHost, port);
    // Returns false if the connection is not made within kWaitMs.
    return QTest::qWaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; }, kWaitMs);
}

void RawClient::send(const QByteArray& bytes) { socket_.write(bytes); }

void RawClient::setFraming(Framing framing) {
    framing_ = framing;
    cut();
}

void RawClient::onReadyRead() {
    // Counts readyRead signals, not packets: a reply written in three pieces may raise this by
    // three and packetsCut_ by one.
    ++arrivals_;
    buffer_.append(socket_.readAll());
    cut();
}

// Cuts whole packets off the front of the buffer until what is left is shorter than a header or a
// complete packet.
void RawClient::cut() {
    for (;;) {
        // The first header byte is skipped, not checked; the length counts the 4 header bytes.
        if (framing_ == Framing::Bncs && buffer_.size() >= 4) {
            WireReader header(buffer_.left(4));
            header.byte();
            const std::uint8_t id = header.byte();
            const std::uint16_t length = header.word();
            // A length under the header size could never consume bytes, so cutting stops there; a
            // packet not yet complete waits for the next arrival.
            if (length < 4 || buffer_.size() < length) return;
            packets_.push_back({id, buffer_.mid(4, length - 4)});
            buffer_.remove(0, length);
        } else if (framing_ == Framing::Bnls && buffer_.size() >= 3) {
            WireReader header(buffer_.left(3));
            const std::uint16_t length = header.word();
            const std::uint8_t id = header.byte();
            if (length < 3 || buffer_.size() < length) return;
            packets_.push_back({id, buffer_.mid(3, length - 3)});
            buffer_.remove(0, length);
        } else {
            return;
        }
        ++packetsCut_;
    }
}

std::optional<QByteArray> RawClient::take(std::uint8_t id) {
    std::optional<QByteArray> found;
    const bool arrived = QTest::qWaitFor(
        [&] {
            // Takes the earliest matching packet and leaves the rest, of any id, queued in their
            // order.
            for (auto it = packets_.begin(); it != packets_.end(); ++it) {
                if (it->id == id) {
                    found = it->body;
                    packets_.erase(it);
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
    return arrived ? found : std::nullopt;
}

std::optional<QByteArray> RawClient::takeRaw(qsizetype count) {
    // Under Bncs or Bnls framing, cut() has already removed every whole packet from buffer_.
    if (!QTest::qWaitFor([&] { return buffer_.size() >= count; }, kWaitMs)) return std::nullopt;
    const QByteArray out = buffer_.left(count);
    buffer_.remove(0, count);
    return out;
}

bool RawClient::waitForClose() {
    return QTest::qWaitFor([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
}

}  // namespace quarvel::test
