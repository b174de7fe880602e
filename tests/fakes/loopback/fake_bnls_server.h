// A BNLS server on 127.0.0.1 that answers the version check (0x1A), the optional authorisation (0x0E / 0x0F)
// and the NLS revision (0x0D), checking every request field it can.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fakes/loopback/paced_writer.h"
#include "fakes/loopback/wire.h"

namespace quarvel::test {

struct BnlsScenario {
    // What the 0x1A request must carry (the BNLS product id and the chat server's 0x50 values); unset:
    // unchecked.
    std::optional<std::uint32_t> expectedProductId;
    std::optional<std::uint64_t> expectedFileTime;
    std::optional<std::string> expectedArchiveName;
    std::optional<std::string> expectedFormula;

    // 0x1A answer.
    bool versionCheckSucceeds = true;
    std::uint32_t exeVersion = 0x011A0001;
    std::uint32_t checksum = 0xF2E7CEC2;
    std::string exeInfo = "war3.exe 03/18/11 20:03:55 471040";
    std::uint32_t versionByte = 0x1A;

    // Set: 0x0E with this code is sent as soon as a client connects, and the 0x0F checksum is checked against
    // the password.
    std::optional<std::uint32_t> serverCode;
    std::string password;
    // Unset: 0 for a good checksum, 1 otherwise.
    std::optional<std::uint32_t> authorizeStatus;

    bool nlsRevisionAccepted = true;  // 0x0D answer 1, else 0

    // 0: each reply in one write; n: in pieces of n bytes, written apart.
    std::size_t replyChunkSize = 0;
};

class FakeBnlsServer : public QObject {
    Q_OBJECT
  public:
    explicit FakeBnlsServer(BnlsScenario scenario, QObject* parent = nullptr);
    ~FakeBnlsServer() override;

    quint16 port() const { return server_.serverPort(); }
    BnlsScenario& scenario() { return scenario_; }

    bool hasClient() const { return client_ != nullptr; }
    void closeClient();
    void sendRaw(const QByteArray& bytes);
    void sendPacket(std::uint8_t id, const QByteArray& body);

    const std::vector<ReceivedPacket>& received() const { return received_; }
    int count(std::uint8_t id) const;

    bool versionCheckRequestVerified() const { return versionCheckRequestVerified_; }
    bool authorizeProofVerified() const { return authorizeProofVerified_; }
    std::optional<std::uint32_t> nlsRevision() const { return nlsRevision_; }
    const QStringList& faults() const { return faults_; }

  signals:
    void clientConnected();
    void clientDisconnected();
    void packetReceived(int id);

  private:
    void acceptClient();
    void readClient();
    void dropClient();
    void handle(std::uint8_t id, const QByteArray& body);
    void onVersionCheck(const QByteArray& body);
    void onAuthorizeProof(const QByteArray& body);

    BnlsScenario scenario_;
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    PacedWriter writer_;
    QByteArray inbox_;

    std::vector<ReceivedPacket> received_;
    bool versionCheckRequestVerified_ = false;
    bool authorizeProofVerified_ = false;
    std::optional<std::uint32_t> nlsRevision_;
    QStringList faults_;
};

}  // namespace quarvel::test
