// A bare client for driving the fake servers in their own test: it frames what it sends itself and cuts what
// arrives into packets, counting the arrivals so a test can see replies that came in pieces.
#pragma once

#include <QByteArray>
#include <QTcpSocket>
#include <cstdint>
#include <deque>
#include <optional>

#include "fakes/loopback/wire.h"

namespace quarvel::test {

class RawClient {
  public:
    enum class Framing { Raw, Bncs, Bnls };

    explicit RawClient(Framing framing);

    [[nodiscard]] bool connectTo(quint16 port);
    void send(const QByteArray& bytes);
    void sendBncs(std::uint8_t id, const QByteArray& body) { send(bncsFrame(id, body)); }
    void sendBnls(std::uint8_t id, const QByteArray& body) { send(bnlsFrame(id, body)); }

    // Bytes left over in Raw framing are cut as packets from here on.
    void setFraming(Framing framing);

    // The first packet with this id not taken yet, waiting for it if needed; empty after the time-out.
    std::optional<QByteArray> take(std::uint8_t id);
    // Exactly `count` raw bytes (Raw framing), waiting for them if needed.
    std::optional<QByteArray> takeRaw(qsizetype count);
    [[nodiscard]] bool waitForClose();

    int arrivals() const { return arrivals_; }
    int packetsCut() const { return packetsCut_; }
    QTcpSocket& socket() { return socket_; }

  private:
    void onReadyRead();
    void cut();

    Framing framing_;
    QTcpSocket socket_;
    QByteArray buffer_;
    std::deque<ReceivedPacket> packets_;
    int arrivals_ = 0;
    int packetsCut_ = 0;
};

}  // namespace quarvel::test
