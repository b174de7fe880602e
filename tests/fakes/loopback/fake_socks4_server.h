// A SOCKS4 proxy on 127.0.0.1: checks the bot's 18-byte connect request, answers grant or one of the three
// rejections, and on a grant relays the stream both ways to a port on 127.0.0.1 (a FakeBncsServer).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <cstdint>

namespace quarvel::test {

struct Socks4Scenario {
    std::uint8_t replyCode = 0x5A;  // 0x5A granted; 0x5B, 0x5C, 0x5D rejected
    // What the request must name; the relay always goes to relayPort on 127.0.0.1 whatever it names.
    quint16 expectedPort = 6112;
    std::array<std::uint8_t, 4> expectedAddress = {127, 0, 0, 1};
    quint16 relayPort = 0;
    // A real proxy hangs up after a rejection; off, it waits so a test can see the bot hang up itself.
    bool closeAfterReject = false;
};

class FakeSocks4Server : public QObject {
    Q_OBJECT
  public:
    explicit FakeSocks4Server(Socks4Scenario scenario, QObject* parent = nullptr);
    ~FakeSocks4Server() override;

    quint16 port() const { return server_.serverPort(); }
    Socks4Scenario& scenario() { return scenario_; }

    bool hasClient() const { return client_ != nullptr; }
    void closeClient();

    // The request bytes as received (up to and including the user id's zero byte).
    const QByteArray& request() const { return request_; }
    bool requestVerified() const { return requestVerified_; }
    bool relaying() const { return target_ && target_->state() == QAbstractSocket::ConnectedState; }
    qint64 bytesToTarget() const { return toTarget_; }
    qint64 bytesToClient() const { return toClient_; }
    const QStringList& faults() const { return faults_; }

  signals:
    void clientConnected();
    void requestReceived();
    void clientDisconnected();

  private:
    void acceptClient();
    void readClient();
    void answer(std::uint8_t code);
    void startRelay();
    void dropAll();

    Socks4Scenario scenario_;
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    QPointer<QTcpSocket> target_;
    QByteArray inbox_;  // before the answer: the request, then bytes waiting for the relay
    bool answered_ = false;
    QByteArray request_;
    bool requestVerified_ = false;
    qint64 toTarget_ = 0;
    qint64 toClient_ = 0;
    QStringList faults_;
};

}  // namespace quarvel::test
