#include "clan/clan_packets.h"

#include "core/text.h"

namespace quarvel {

// 0x70: DWORD cookie; BYTE status; BYTE count; count NT names.
ClanCandidates decodeClanCandidates(Packet& p) {
    ClanCandidates c;
    p.Skip(4);
    c.status = p.GetByte();
    c.count = p.GetByte();
    c.names = p.GetStringArray(c.count);
    return c;
}

// 0x71: DWORD cookie; BYTE status; then, unless the status is 0, NT name of the user it concerns.
ClanMassInviteResult decodeClanMassInviteResult(Packet& p) {
    ClanMassInviteResult r;
    p.Skip(4);
    r.status = p.GetByte();
    if (r.status != 0) r.name = p.GetString();
    return r;
}

// 0x73, 0x74, 0x77, 0x78, 0x7A: DWORD cookie; BYTE status.
ClanRequestResult decodeClanRequestResult(Packet& p) {
    p.Skip(4);
    return {p.GetByte()};
}

// 0x72: DWORD cookie; DWORD clan tag; NT clan name; NT inviter; BYTE count; count NT names.
ClanInvitation decodeClanCreationInvitation(Packet& p) {
    ClanInvitation i;
    i.cookie = static_cast<uint32_t>(p.GetDWORD());
    i.tag = p.GetFixedString(4);
    i.clanName = p.GetString();
    i.inviter = p.GetString();
    const uint8_t count = p.GetByte();
    i.invited = p.GetStringArray(count);
    return i;
}

// 0x79: DWORD cookie; DWORD clan tag; NT clan name; NT inviter.
ClanInvitation decodeClanInvitation(Packet& p) {
    ClanInvitation i;
    i.cookie = static_cast<uint32_t>(p.GetDWORD());
    i.tag = p.GetFixedString(4);
    i.clanName = p.GetString();
    i.inviter = p.GetString();
    return i;
}

// 0x75: BYTE unknown; DWORD clan tag; BYTE rank.
ClanInfo decodeClanInfo(Packet& p) {
    ClanInfo i;
    p.Skip(1);
    i.tag = p.GetFixedString(4);
    i.rank = p.GetByte();
    return i;
}

// 0x76: BYTE unknown.
void decodeClanQuit(Packet& p) { p.Skip(1); }

// 0x7D: DWORD cookie; BYTE count; per member NT name, BYTE rank, BYTE status, NT location.
std::vector<ClanMemberEntry> decodeClanMemberList(Packet& p) {
    p.Skip(4);
    const uint8_t count = p.GetByte();
    std::vector<ClanMemberEntry> members;
    members.reserve(count);
    for (int i = 0; i < count; ++i) members.push_back(decodeClanMemberStatus(p));
    return members;
}

// 0x7E: NT name.
std::string decodeClanMemberRemoved(Packet& p) { return std::string(trim(p.GetString())); }

// 0x7F: NT name; BYTE rank; BYTE status; NT location.
ClanMemberEntry decodeClanMemberStatus(Packet& p) {
    ClanMemberEntry m;
    m.name = p.GetString();
    m.rank = p.GetByte();
    m.status = p.GetByte();
    m.location = p.GetString();
    return m;
}

// 0x81: BYTE old rank; BYTE new rank; NT name of who changed it.
ClanRankChanged decodeClanRankChanged(Packet& p) {
    ClanRankChanged r;
    r.oldRank = p.GetByte();
    r.newRank = p.GetByte();
    r.by = p.GetString();
    return r;
}

}  // namespace quarvel
