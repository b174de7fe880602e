// Decoders of the clan packets the server sends. Each reads every field of its packet strictly before the
// bot acts on any of it: a packet missing a field throws PacketOverflowError and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bnet/packet.h"

namespace quarvel {

// 0x70 candidates for a new clan, 0x71 result of the mass invitation.
struct ClanCandidates {
    uint8_t status = 0;
    uint8_t count = 0;
    std::vector<std::string> names;
};
struct ClanMassInviteResult {
    uint8_t status = 0;
    std::string name;  // only after a status other than 0
};
// The result of a disband (0x73), a chieftain change (0x74), an invitation (0x77), a removal (0x78) or a
// rank change (0x7A).
struct ClanRequestResult {
    uint8_t status = 0;
};
// 0x72 invitation to found a clan, 0x79 invitation to join one.
struct ClanInvitation {
    uint32_t cookie = 0;
    std::string tag;  // four bytes as received
    std::string clanName;
    std::string inviter;
    std::vector<std::string> invited;  // 0x72 only
};
// 0x75 the bot's own clan.
struct ClanInfo {
    std::string tag;  // four bytes as received
    uint8_t rank = 0;
};
// One member as 0x7D lists it and 0x7F reports a change.
struct ClanMemberEntry {
    std::string name;
    uint8_t rank = 0;
    uint8_t status = 0;
    std::string location;
};
// 0x81 the bot's own rank changed.
struct ClanRankChanged {
    uint8_t oldRank = 0;
    uint8_t newRank = 0;
    std::string by;
};

// Each takes the packet body at its start.
[[nodiscard]] ClanCandidates decodeClanCandidates(Packet& p);
[[nodiscard]] ClanMassInviteResult decodeClanMassInviteResult(Packet& p);
[[nodiscard]] ClanRequestResult decodeClanRequestResult(Packet& p);
[[nodiscard]] ClanInvitation decodeClanCreationInvitation(Packet& p);
[[nodiscard]] ClanInvitation decodeClanInvitation(Packet& p);
[[nodiscard]] ClanInfo decodeClanInfo(Packet& p);
void decodeClanQuit(Packet& p);
[[nodiscard]] std::vector<ClanMemberEntry> decodeClanMemberList(Packet& p);
[[nodiscard]] std::string decodeClanMemberRemoved(Packet& p);
[[nodiscard]] ClanMemberEntry decodeClanMemberStatus(Packet& p);
[[nodiscard]] ClanRankChanged decodeClanRankChanged(Packet& p);

}  // namespace quarvel
