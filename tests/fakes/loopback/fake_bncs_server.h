// A chat server (BNCS) on 127.0.0.1 for end-to-end logon tests: it answers the logon packets as the real
// service does and recomputes every proof it receives from the scenario instead of trusting it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/loopback/nls_server.h"
#include "fakes/loopback/paced_writer.h"
#include "fakes/loopback/wire.h"
#include "fakes/server_quota.h"

namespace quarvel::test {

struct BncsScenario {
    // Readable four-letter code ("STAR", "W3XP") the 0x50 and 0x0B must carry.
    std::string product = "STAR";
    std::optional<std::uint32_t> expectedVersionByte;

    // Server's 0x50. Logon type 2 (NLS) is used for WAR3 and W3XP unless set.
    std::optional<std::uint32_t> logonType;
    std::uint32_t serverToken = 0x9ABCDEF0;
    std::uint32_t udpValue = 0;
    std::uint64_t archiveFileTime = 0x01BC2809DDC4A500;
    std::string archiveName = "ver-IX86-1.mpq";
    std::string formula = "A=3845581634 B=880823580 C=1363937103 4 A=A-S B=B-C C=C-A A=A-B";
    // Sent before the 0x50 reply when set; the bot must echo it.
    std::optional<std::uint32_t> ping;

    // 0x51 checks. The checksum is recomputed over gameFiles when given, else compared with expectedChecksum;
    // with neither, the version check counts as unverified.
    std::vector<std::string> cdKeys;  // in block order
    std::vector<std::filesystem::path> gameFiles;
    std::optional<std::uint32_t> expectedChecksum;
    std::optional<std::uint32_t> expectedExeVersion;
    std::optional<std::string> expectedExeInfo;
    std::optional<std::string> expectedKeyOwner;
    // Unset: 0 when every check passed, else 0x101 (version), 0x200 / 0x210 (first / second key).
    std::optional<std::uint32_t> authCheckResult;
    std::string
        authCheckInfo;  // the text after the result: key owner for 0x201 / 0x211, patch name for 0x100

    // The one account the server knows. Names compare without regard to case.
    std::string accountName = "TestUser";
    std::string password = "password";
    bool accountExists = true;
    // NLS record of an existing account, and the server's private b (both from the reference vectors).
    nls::Bytes32 nlsSalt = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                            17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    nls::Bytes32 nlsPrivateB = {0x40, 0x43, 0x46, 0x49, 0x4c, 0x4f, 0x52, 0x55, 0x58, 0x5b, 0x5e,
                                0x61, 0x64, 0x67, 0x6a, 0x6d, 0x70, 0x73, 0x76, 0x79, 0x7c, 0x7f,
                                0x82, 0x85, 0x88, 0x8b, 0x8e, 0x91, 0x94, 0x97, 0x9a, 0x9d};

    // Answers forced regardless of what the checks found (the verdicts still report the checks).
    std::optional<std::uint32_t> logonResult;      // 0x3A
    std::optional<std::uint32_t> createResult;     // 0x3D
    std::optional<std::uint32_t> nlsCreateResult;  // 0x52
    std::optional<std::uint32_t> nlsLogonResult;   // 0x53
    std::optional<std::uint32_t> nlsProofResult;   // 0x54
    // Old logon: 0x59 right after 0x3A passes. NLS: 0x54 answers 14 instead of 0.
    bool requestEmail = false;
    // The reason a refusal carries: after 0x3A result 6 and after the proof of 0x54 result 15.
    std::string refusalReason;
    // False: 0x3A and 0x53 go unanswered, as at the open family's logon limit.
    bool answerLogon = true;

    // The shapes the open server family sends: every client 0x00 echoed, 0x3D without the name
    // suggestion, and 0x53 result 0 with a zero salt and key for an account without a verifier.
    bool openFamily = false;

    // Entering chat.
    std::string uniqueName;                        // empty: the account name from 0x0A
    std::string statstring;                        // empty: the product code in wire order
    std::string defaultChannel = "Quarvel Lobby";  // joined for 0x0C flags 1
    bool sendSelfInChannel = true;                 // event 1 for the bot after event 7
    std::uint32_t selfFlags = 0;
    std::uint32_t selfPing = 17;

    // 0: each reply in one write; n: in pieces of n bytes, written apart.
    std::size_t replyChunkSize = 0;

    // The server's own line quota (ServerQuota) on chat lines: drops answered with error events, the
    // connection closed at its limit. Its clock in ms; unset: the steady clock.
    bool enforceQuota = false;
    std::string serverName = "Quarvel Test Realm";
    std::function<std::uint64_t()> quotaClock;
};

class FakeBncsServer : public QObject {
    Q_OBJECT
  public:
    explicit FakeBncsServer(BncsScenario scenario, QObject* parent = nullptr);
    ~FakeBncsServer() override;

    quint16 port() const { return server_.serverPort(); }
    // Changes apply from the next packet; the account record is kept.
    BncsScenario& scenario() { return scenario_; }

    bool hasClient() const { return client_ != nullptr; }
    int connectionCount() const { return connections_; }
    void closeClient();
    void sendRaw(const QByteArray& bytes);  // as is, through the paced writer
    void sendPacket(std::uint8_t id, const QByteArray& body);
    void sendKeepAlive() { sendPacket(0x00, {}); }
    void sendChatEvent(std::uint32_t event, std::uint32_t flags, std::uint32_t ping, const std::string& name,
                       const std::string& text);
    // Called with the body whenever a packet with this id arrives, after the server has answered it.
    void onPacket(std::uint8_t id, std::function<void(const QByteArray&)> callback);

    const std::vector<ReceivedPacket>& received() const { return received_; }
    int count(std::uint8_t id) const;
    // Packets of this id sent to the bot.
    int sentCount(std::uint8_t id) const;
    std::optional<QByteArray> lastBody(std::uint8_t id) const;

    // Each verdict is true only when the check ran and passed, on the latest packet of its kind.
    bool authInfoVerified() const { return authInfoVerified_; }                // 0x50
    bool versionCheckVerified() const { return versionCheckVerified_; }        // 0x51 version, checksum, info
    bool keyBlocksVerified() const { return keyBlocksVerified_; }              // 0x51 key count and blocks
    bool passwordProofVerified() const { return passwordProofVerified_; }      // 0x3A
    bool accountCreationVerified() const { return accountCreationVerified_; }  // 0x3D / 0x52 vs. the password
    bool nlsProofVerified() const { return nlsProofVerified_; }                // 0x54 M1
    bool accountCreated() const { return accountCreated_; }
    bool emailRegistered() const { return !email_.empty(); }
    const std::string& emailAddress() const { return email_; }
    const std::string& joinedChannel() const { return channel_; }
    const std::vector<std::string>& chatLines() const { return chatLines_; }
    // With the quota enforced: the chat lines let through, the error events sent, the closes at the limit.
    const std::vector<std::string>& acceptedLines() const { return acceptedLines_; }
    const std::vector<std::string>& quotaErrors() const { return quotaErrors_; }
    int quotaDisconnects() const { return quotaDisconnects_; }
    const std::vector<std::uint32_t>& pingReplies() const { return pingReplies_; }
    std::optional<std::uint32_t> clientToken() const { return clientToken_; }
    // Everything the bot sent that a real server would refuse or that breaks the protocol, in words.
    const QStringList& faults() const { return faults_; }

  signals:
    void clientConnected();
    void clientDisconnected();
    void packetReceived(int id);

  private:
    struct Account {
        std::string name;
        std::optional<std::array<std::uint8_t, 20>> passwordHash;
        std::optional<nls::Bytes32> salt;
        std::optional<nls::Bytes32> verifier;
    };

    void acceptClient();
    void readClient();
    void dropClient();
    void fault(const QString& text);
    void handle(std::uint8_t id, const QByteArray& body);
    void reply(std::uint8_t id, const QByteArray& body) { sendPacket(id, body); }
    bool isNlsProduct() const;
    bool knowsAccount(const std::string& name) const;
    std::uint32_t serverToken() const { return sentServerToken_.value_or(scenario_.serverToken); }

    void onAuthInfo(const QByteArray& body);
    void onAuthCheck(const QByteArray& body);
    bool checkVersion(std::uint32_t version, std::uint32_t checksum, const std::string& info);
    bool checkKeyBlock(std::size_t index, const QByteArray& block, std::uint32_t clientToken);
    void onLogon(const QByteArray& body);
    void onCreateAccount(const QByteArray& body);
    void onNlsCreate(const QByteArray& body);
    void onNlsLogon(const QByteArray& body);
    void onNlsProof(const QByteArray& body);
    void onEnterChat(const QByteArray& body);
    void onSimplePacket(std::uint8_t id, const QByteArray& body);
    void onJoinChannel(const QByteArray& body);
    void applyQuota(const std::string& line);

    BncsScenario scenario_;
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    PacedWriter writer_;
    QByteArray inbox_;
    bool sawProtocolByte_ = false;
    int connections_ = 0;
    Account account_;
    std::map<std::uint8_t, std::function<void(const QByteArray&)>> callbacks_;

    // Per connection.
    std::optional<std::uint32_t> clientToken_;
    std::optional<std::uint32_t> sentServerToken_;
    std::string uniqueName_;
    std::optional<nls::Bytes32> clientKey_;
    std::string nlsName_;
    bool loggedOn_ = false;
    std::optional<ServerQuota> quota_;

    std::vector<ReceivedPacket> received_;
    std::map<std::uint8_t, int> sent_;
    bool authInfoVerified_ = false;
    bool versionCheckVerified_ = false;
    bool keyBlocksVerified_ = false;
    bool passwordProofVerified_ = false;
    bool accountCreationVerified_ = false;
    bool nlsProofVerified_ = false;
    bool accountCreated_ = false;
    std::string email_;
    std::string channel_;
    std::vector<std::string> chatLines_;
    std::vector<std::string> acceptedLines_;
    std::vector<std::string> quotaErrors_;
    int quotaDisconnects_ = 0;
    std::vector<std::uint32_t> pingReplies_;
    QStringList faults_;
};

}  // namespace quarvel::test
