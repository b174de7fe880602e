// The clan side of the fake chat server, hooked onto a FakeBncsServer: right after its logon the bot learns
// its clan; a member-list request is answered with the scenario's members and the request's own cookie;
// invitations and the disbanding of the clan go out on demand, and the bot's answers are checked against
// what was sent.
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/loopback/fake_bncs_server.h"

namespace quarvel::test {

struct ClanScenario {
    struct Member {
        std::string name;
        std::uint8_t rank = 1;
        std::uint8_t status = 1;
        std::string location;
    };
    std::string tag = "QRV";  // readable; on the wire reversed and padded with zeros
    // Where a short tag's zero bytes go: in front, as the open server family stores a tag (a number whose
    // high byte is the first letter), or after the letters.
    bool zerosFirst = true;
    std::uint8_t ownRank = 2;
    std::vector<Member> members;
};

// What the bot answered to an invitation (0x72 or 0x79).
struct InvitationAnswer {
    std::uint8_t id = 0;
    std::uint32_t cookie = 0;
    std::string tag;  // readable
    std::string inviter;
    std::uint8_t answer = 0;  // 6 accept, 4 decline
};

class FakeClanServer {
  public:
    FakeClanServer(FakeBncsServer& server, ClanScenario scenario);

    // 0x79 with a cookie of the server's own choosing.
    void inviteToJoin(const std::string& clanName, const std::string& inviter);
    // 0x72 with a cookie of the server's own choosing, inviting the scenario's members.
    void inviteToCreate(const std::string& clanName, const std::string& inviter);
    // The chieftain disbanded the clan: 0x76, then the disband result 0x73 every member online gets.
    void disband();

    [[nodiscard]] int memberListRequests() const { return memberListRequests_; }
    [[nodiscard]] const std::vector<InvitationAnswer>& answers() const { return answers_; }
    // Answers whose cookie or tag is not that of the invitation, and malformed clan packets, in words.
    [[nodiscard]] const QStringList& faults() const { return faults_; }

  private:
    void sendInvitation(std::uint8_t id, const std::string& clanName, const std::string& inviter);
    void onAnswer(std::uint8_t id, const QByteArray& body);
    [[nodiscard]] QByteArray wireTag() const;

    FakeBncsServer& server_;
    ClanScenario scenario_;
    int memberListRequests_ = 0;
    std::uint32_t nextCookie_ = 0x51AB0001;
    std::optional<std::uint32_t> sentCookie_[2];  // 0x72, 0x79
    std::vector<InvitationAnswer> answers_;
    QStringList faults_;
};

}  // namespace quarvel::test
