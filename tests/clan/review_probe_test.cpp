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

}  // namespace
}  // namespace quarvel::test
