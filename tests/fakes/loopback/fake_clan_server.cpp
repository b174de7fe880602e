#include "fakes/loopback/fake_clan_server.h"

#include <algorithm>

namespace quarvel::test {
namespace {

std::string readableTag(const QByteArray& wire) {
    std::string tag = wire.toStdString();
    tag.erase(std::remove(tag.begin(), tag.end(), '\0'), tag.end());
    std::reverse(tag.begin(), tag.end());
    return tag;
}

size_t slotOf(std::uint8_t id) { return id == 0x72 ? 0 : 1; }

}  // namespace

FakeClanServer::FakeClanServer(FakeBncsServer& server, ClanScenario scenario)
    : server_(server), scenario_(std::move(scenario)) {
    // 0x75 right after the answer to the logon proof, before the bot enters chat: BYTE unknown; DWORD tag;
    // BYTE rank.
    server_.onPacket(0x54, [this](const QByteArray&) {
        server_.sendPacket(0x75, WireWriter().byte(0).bytes(wireTag()).byte(scenario_.ownRank).data());
    });
    // 0x7D request: DWORD cookie. Answer: DWORD cookie; BYTE count; per member NT name, BYTE rank, BYTE
    // status, NT location.
    server_.onPacket(0x7D, [this](const QByteArray& body) {
        ++memberListRequests_;
        WireReader r(body);
        const std::uint32_t cookie = r.dword();
        if (!r.exact()) faults_ << "0x7d request is not one DWORD";
        WireWriter list;
        list.dword(cookie).byte(static_cast<std::uint8_t>(scenario_.members.size()));
        for (const ClanScenario::Member& m : scenario_.members)
            list.ntString(m.name).byte(m.rank).byte(m.status).ntString(m.location);
        server_.sendPacket(0x7D, list.data());
    });
    server_.onPacket(0x72, [this](const QByteArray& body) { onAnswer(0x72, body); });
    server_.onPacket(0x79, [this](const QByteArray& body) { onAnswer(0x79, body); });
}

QByteArray FakeClanServer::wireTag() const {
    std::string tag(scenario_.tag.rbegin(), scenario_.tag.rend());
    tag.resize(std::min<size_t>(tag.size(), 4));
    tag.insert(scenario_.zerosFirst ? 0 : tag.size(), 4 - tag.size(), '\0');
    return QByteArray(tag.data(), 4);
}

void FakeClanServer::inviteToJoin(const std::string& clanName, const std::string& inviter) {
    sendInvitation(0x79, clanName, inviter);
}

void FakeClanServer::inviteToCreate(const std::string& clanName, const std::string& inviter) {
    sendInvitation(0x72, clanName, inviter);
}

// 0x79: DWORD cookie; DWORD tag; NT clan name; NT inviter. 0x72 adds BYTE count; count NT names.
void FakeClanServer::sendInvitation(std::uint8_t id, const std::string& clanName,
                                    const std::string& inviter) {
    const std::uint32_t cookie = nextCookie_++;
    sentCookie_[slotOf(id)] = cookie;
    WireWriter w;
    w.dword(cookie).bytes(wireTag()).ntString(clanName).ntString(inviter);
    if (id == 0x72) {
        w.byte(static_cast<std::uint8_t>(scenario_.members.size()));
        for (const ClanScenario::Member& m : scenario_.members) w.ntString(m.name);
    }
    server_.sendPacket(id, w.data());
}

// 0x76: BYTE 1 (removed). 0x73: DWORD cookie of the chieftain's request; BYTE 0 (disbanded).
void FakeClanServer::disband() {
    server_.sendPacket(0x76, WireWriter().byte(1).data());
    server_.sendPacket(0x73, WireWriter().dword(nextCookie_++).byte(0).data());
}

// Both answers: DWORD cookie; DWORD tag; NT inviter; BYTE 6 accept or 4 decline.
void FakeClanServer::onAnswer(std::uint8_t id, const QByteArray& body) {
    WireReader r(body);
    InvitationAnswer a;
    a.id = id;
    a.cookie = r.dword();
    const QByteArray tag = r.bytes(4);
    a.inviter = r.ntString();
    a.answer = r.byte();
    a.tag = readableTag(tag);
    const QString name = QStringLiteral("0x%1").arg(id, 2, 16, QLatin1Char('0'));
    if (!r.exact()) faults_ << name + " answer is not DWORD, DWORD, NT string, BYTE";
    if (sentCookie_[slotOf(id)] != a.cookie)
        faults_ << name + " answer does not carry the invitation's cookie";
    if (tag != wireTag()) faults_ << name + " answer does not carry the invitation's tag";
    if (a.answer != 4 && a.answer != 6) faults_ << name + " answer is neither 4 nor 6";
    answers_.push_back(a);
}

}  // namespace quarvel::test
