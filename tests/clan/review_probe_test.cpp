// Probes by an outside reviewer: what the clan object keeps once the bot is out of its clan.
#include <gtest/gtest.h>

#include "clan_harness.h"

namespace quarvel::test {
namespace {

std::string byte(uint8_t b) { return std::string(1, static_cast<char>(b)); }

// Removed from the clan (0x76), the bot keeps no member list and no chieftain's standing of that clan: a
// member update still on its way about the bot itself does not make it a leader again. A disband already
// clears both.
TEST(ReviewProbe, NothingOfAClanRemainsOnceTheBotIsOut) {
    ClanHarness h;
    h.chat.BotName = "QuarvelBot";
    h.clan.OnEnterChat(productCoded("W3XP"));
    ASSERT_TRUE(h.receive(0x75, byte(0) + std::string("\0VRQ", 4) + byte(4)));
    ASSERT_TRUE(h.receive(0x7D, memberList({member("QuarvelBot", 4, 1), member("Other", 1, 1)})));
    ASSERT_TRUE(h.clan.amLeader());

    ASSERT_TRUE(h.receive(0x76, byte(1)));
    EXPECT_FALSE(h.clan.amLeader());
    EXPECT_TRUE(h.members().empty());
    ASSERT_TRUE(h.receive(0x7F, member("QuarvelBot", 4, 1)));
    EXPECT_FALSE(h.clan.amLeader());
}

// Cut short anywhere, the clan packets of the open server family are reported as broken and change
// nothing: the bot stays in its clan with its rank and list.
TEST(ReviewProbe, ClanPacketsCutShortChangeNothing) {
    const std::pair<uint8_t, std::string> cut[] = {
        {0x73, ""},
        {0x73, dword(1)},
        {0x74, dword(1)},
        {0x75, byte(0) + std::string("\0VR", 3)},
        {0x76, ""},
        {0x7D, dword(7) + byte(3) + member("Other", 1, 1)},
        {0x7F, nt("QuarvelBot")},
        {0x7F, nt("QuarvelBot") + byte(1)},
        {0x72, dword(1) + std::string("QRV\0", 4) + nt("Clan") + nt("Inviter") + byte(5) + nt("a")},
    };
    for (const auto& [id, body] : cut) {
        SCOPED_TRACE(static_cast<int>(id));
        ClanHarness h;
        h.chat.BotName = "QuarvelBot";
        h.clan.OnEnterChat(productCoded("W3XP"));
        ASSERT_TRUE(h.receive(0x75, byte(0) + std::string("\0VRQ", 4) + byte(4)));
        ASSERT_TRUE(h.receive(0x7D, memberList({member("QuarvelBot", 4, 1), member("Other", 1, 1)})));
        (void)h.sent();
        EXPECT_TRUE(h.receive(id, body));
        EXPECT_TRUE(h.clan.amLeader());
        EXPECT_EQ(h.clan.war3()->myClan(), "QRV");
        EXPECT_EQ(h.members().size(), 2u);
        EXPECT_TRUE(h.sent().empty());
    }
}

}  // namespace
}  // namespace quarvel::test
