// Clan packets and lookups built to break the clan object: empty bodies, counts beyond the data, tags of
// zero bytes, hostile patterns.
#include <gtest/gtest.h>

#include "clan_harness.h"
#include "commands/clan_commands.h"

namespace quarvel::test {
namespace {

using namespace colors;

std::string byte(uint8_t b) { return std::string(1, static_cast<char>(b)); }

// Each clan packet id gets an empty body, and some get counts larger than the data. Every one must
// log the read-past-end error, answer nothing and leave the earlier tag, leadership and member
// list as they were.
TEST(ClanEdge, BrokenPacketsAreReportedAndChangeNothing) {
    struct Case {
        const char* name;
        uint8_t id;
        std::string body;
    };
    std::vector<Case> cases;
    // The empty-body cases cover every clan id the module handles, including the invitation
    // packets.
    for (uint8_t id : {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77, 0x78, 0x79, 0x7A, 0x7D, 0x7E, 0x7F, 0x81})
        cases.push_back({"empty body", id, ""});
    // Each body is cut off just where a declared count or a terminating zero would need more
    // bytes.
    const std::vector<Case> more = {
        {"member list of 255 with one member", 0x7D, dword(1) + byte(255) + member("Ann", 1, 1)},
        {"member without the zero after its location", 0x7D,
         dword(1) + byte(1) + nt("Ann") + byte(1) + byte(1) + "Somewhere"},
        {"candidates: 255 announced, two there", 0x70, dword(1) + byte(0) + byte(255) + nt("A") + nt("B")},
        {"creation invitation: 200 names announced, one there", 0x72,
         dword(1) + std::string("VRQ\0", 4) + nt("Clan") + nt("Boss") + byte(200) + nt("A")},
        {"invitation with a three-byte tag", 0x79, dword(1) + std::string("VRQ", 3)},
        {"status change without its zero", 0x7F, "Ann"},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.id));
        ClanHarness h;
        // With auto-accept on, any invitation that parsed would send an answer, so the empty sent
        // list below proves the parse was abandoned.
        h.war3().setAcceptInvite(War3Parse::kAccept);
        // Clan info with rank 4 sets the tag QRV and leadership. Both must survive the broken
        // packet.
        ASSERT_TRUE(h.receive(0x75, byte(0) + std::string("VRQ\0", 4) + byte(4)));
        ASSERT_TRUE(h.receive(0x7D, memberList({member("Old", 1, 1)})));
        (void)h.said();
        (void)h.sent();
        // The packet still counts as handled (true) even though its body is broken.
        EXPECT_TRUE(h.receive(c.id, c.body));
        EXPECT_EQ(
            h.said(),
            (std::vector<Line>{line("Error #-2147220303: Trying to read past end of packet.", Orange)}));
        EXPECT_TRUE(h.sent().empty());
        EXPECT_EQ(h.members(), (std::vector<ClanListItem>{{"Old", "Peon", "Online"}}));
        EXPECT_EQ(h.clan.clanTag(), "QRV");
        EXPECT_TRUE(h.clan.amLeader());
    }
}

// The answer to an invitation carries the tag exactly as the server sent it, zero bytes and all. Zeros in
// front of a short tag are padding; a zero after a letter ends the tag.
TEST(ClanEdge, TagsWithZeroBytes) {
    struct Case {
        std::string wire;
        std::string shown;
    };
    // The shown tag skips leading zeros, stops at the next zero and reverses the rest. "\0BCD"
    // shows as "DCB", and "A\0BC" as just "A". High bytes are kept as they are.
    const Case cases[] = {{std::string("\0\0\0\0", 4), ""},
                          {std::string("A\0BC", 4), "A"},
                          {std::string("\0BCD", 4), "DCB"},
                          {"\xE9T\xC1R", "R\xC1T\xE9"}};
    for (const Case& c : cases) {
        ClanHarness h;
        h.war3().setAcceptInvite(War3Parse::kAccept);
        // The answer echoes the server's cookie and the four tag bytes unchanged, then the inviter
        // and 6 for accept.
        ASSERT_TRUE(h.receive(0x79, dword(0xCAFE0002) + c.wire + nt("Clan") + nt("Boss")));
        EXPECT_EQ(h.sent(),
                  std::vector<Bytes>{bncs(0x79, dword(0xCAFE0002) + c.wire + nt("Boss") + byte(6))});
        // Clan info with the same wire tag must give the display form from the table.
        ASSERT_TRUE(h.receive(0x75, byte(0) + c.wire + byte(2)));
        EXPECT_EQ(h.clan.clanTag(), c.shown);
    }
}

// 200 members and patterns of thousands of stars or an unclosed bracket must still return promptly
// with a single not-found line.
TEST(ClanEdge, HostileLookupPatternsEndQuickly) {
    ClanHarness h;
    std::vector<std::string> members;
    for (int i = 0; i < 200; ++i) members.push_back(member("Member" + std::to_string(i), 1, 1));
    ASSERT_TRUE(h.receive(0x7D, memberList(members)));
    const std::string stars(5000, '*');
    using Lines = std::vector<std::string>;
    // No member name ends in x, so the stars must fail against every name without blowing up the
    // time taken.
    EXPECT_EQ(clanInfo(h.clan.list(), stars + "x"), Lines{stars + "x was not found in the clan list."});
    EXPECT_EQ(clanInfo(h.clan.list(), "[" + std::string(3000, 'a')),
              Lines{"[" + std::string(3000, 'a') + " was not found in the clan list."});
    EXPECT_EQ(clanInfo(h.clan.list(), "member199*"), Lines{"Online - Member199 (Peon) "});
    // An empty pattern matches nobody, and the answer then starts with a space.
    EXPECT_EQ(clanInfo(h.clan.list(), ""), Lines{" was not found in the clan list."});
}

}  // namespace
}  // namespace quarvel::test
