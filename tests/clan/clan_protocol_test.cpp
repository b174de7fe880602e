// The clan requests as they leave, and every received clan packet with each of its statuses.
#include <gtest/gtest.h>

#include "clan/clan_wire.h"
#include "clan_harness.h"

using namespace quarvel;
using namespace quarvel::test;
using namespace quarvel::colors;

namespace {

// Wraps one raw byte as a one-character string, so packet bodies can be joined from single bytes,
// dwords and null-terminated strings.
std::string byte(uint8_t b) { return std::string(1, static_cast<char>(b)); }
// Builds count null-terminated names, Peon1 up to PeonN, back to back, which is the shape of the
// name lists in candidate and invitation packets; names(0) gives an empty string.
std::string names(int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += nt("Peon" + std::to_string(i));
    return out;
}

// Each case checks both directions: MakeClanDWORDString turns the typed tag into four wire bytes,
// and clanTagText reads those same bytes back as text. For example, "AB" leaves as two zeros then
// "BA", while "ABCDEF" is reversed and cut to its first four bytes, "FEDC", which reads back as
// "CDEF".
TEST(ClanWire, TagsOnTheWireAndBack) {
    struct Case {
        const char* name;
        std::string tag;
        Bytes wire;
        std::string readBack;
    };
    // A short tag leaves with its zeros first: the server reads the tag as a number whose high byte is the
    // first letter, and zeros after the letters would leave it an empty tag.
    const Case cases[] = {
        {"two letters, zeros first", "AB", std::string("\0\0BA", 4), "AB"},
        {"three letters, zeros first", "QVT", std::string("\0TVQ", 4), "QVT"},
        {"four letters reversed", "ABCD", "DCBA", "ABCD"},
        {"blanks around the tag", "  AB ", std::string("\0\0BA", 4), "AB"},
        {"longer tag keeps the first four after reversal", "ABCDEF", "FEDC", "CDEF"},
        {"nothing but blanks", "   ", std::string(4, '\0'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bytes(MakeClanDWORDString(c.tag)), c.wire);
        // Reading back reverses the bytes again and drops the zeros, so "\0\0BA" gives "AB" and
        // four zeros give an empty tag.
        EXPECT_EQ(clanTagText(c.wire.value), c.readBack);
    }
    // Received short tags may also have their zeros after the letters.
    EXPECT_EQ(clanTagText(std::string("RTS\0", 4)), "STR");
    // The zeros may sit on either side of the letters: "BA\0\0" and "\0\0BA" both read as "AB".
    EXPECT_EQ(clanTagText(std::string("BA\0\0", 4)), "AB");
    // Rank names run from 0 (probation peon) to 4 (chieftain), and 5 falls outside them as
    // "?Rank". Status 4 reads "Unknown Status" even though status 5 still has a name.
    EXPECT_EQ(ClanRankName(0), "Peon(Probation Period)");
    EXPECT_EQ(ClanRankName(4), "Chieftan");
    EXPECT_EQ(ClanRankName(5), "?Rank");
    EXPECT_EQ(ClanStatusName(4), "Unknown Status");
    EXPECT_EQ(ClanStatusName(5), "In Private Game");
}

// sent() and said() hand over only what was recorded since their previous call, which is why the
// later tests call them with (void) to throw away earlier output.
TEST(ClanRequests, EachRequestAsItLeaves) {
    ClanHarness h;
    // The clan list request and the tag check for a new clan both carry the harness tick as their
    // first dword.
    const std::string tick = dword(ClanHarness::kTick);
    h.war3().requestClanList();
    h.war3().WC3Invite("Bob");
    h.war3().WC3Remove("Bob");
    h.war3().WC3ChangeToPeon("Bob");
    h.war3().WC3ChangeToGrunt("Bob");
    h.war3().WC3ChangeToShaman("Bob");
    h.war3().CreateClan("AB", "Alpha Beta");
    // The packets come out in call order. The rank changes all use 0x7A with a final rank byte: 1
    // for peon, 2 for grunt and 3 for shaman. CreateClan sends only the tag check, 0x70, with the
    // tag in wire form; the clan name does not leave yet.
    EXPECT_EQ(h.sent(), (std::vector<Bytes>{
                            bncs(0x7D, tick),
                            bncs(0x77, dword(1) + nt("Bob")),
                            bncs(0x78, dword(2) + nt("Bob")),
                            bncs(0x7A, dword(11) + nt("Bob") + byte(1)),
                            bncs(0x7A, dword(11) + nt("Bob") + byte(2)),
                            bncs(0x7A, dword(2) + nt("Bob") + byte(3)),
                            bncs(0x70, tick + std::string("\0\0BA", 4)),
                        }));
    // The tag is kept padded with blanks to four characters and the name is kept too. Both wait
    // for the candidate list in 0x70 to come back, when they go out in the 0x71 mass invitation.
    EXPECT_EQ(h.war3().PendingClanTag(), "AB  ");
    EXPECT_EQ(h.war3().PendingClanName(), "Alpha Beta");
    EXPECT_EQ(h.said(),
              (std::vector<Line>{line(
                  ">>[Clan Creation] Checking status of clan tag and looking for potential candidates...",
                  Yellow)}));
    // A closed socket takes nothing.
    h.bnet.setState(SocketState::Closed);
    // With the socket marked closed, the request is dropped and not queued, so sent() stays empty.
    h.war3().requestClanList();
    EXPECT_TRUE(h.sent().empty());
}

// One received packet: its id, its body, the exact chat lines it must produce, and whether receive
// must report it handled. handled defaults to true, so only the rows for unknown statuses set it
// to false.
struct PacketCase {
    const char* name;
    uint8_t id;
    std::string body;
    std::vector<Line> lines;
    bool handled = true;
};

// Each case gets a fresh harness so that no clan state carries over from an earlier row. Only
// these kinds of received packets are tested here, and none of them may send an answer.
void expectPacket(const PacketCase& c) {
    SCOPED_TRACE(c.name);
    ClanHarness h;
    EXPECT_EQ(h.receive(c.id, c.body), c.handled);
    EXPECT_EQ(h.said(), c.lines);
    EXPECT_TRUE(h.sent().empty());
}

// Body of a plain result packet: a cookie dword of 5 followed by the status byte.
std::string result(uint8_t status) { return dword(5) + byte(status); }

// A 0x70 body holds a cookie, a status byte, a candidate count byte, and then that many names.
// Every row prints the status message first and then the found-users count, even when creation
// fails, with each name in cyan after the count. The unknown status 7 is still reported with its
// number, but receive returns false.
TEST(ClanPackets, CandidatesForANewClan) {
    // found0 is the count line that an empty candidate list produces.
    const Line found0 = line(">>[Clan] Found 0 users.", Yellow);
    const PacketCase cases[] = {
        {"tag in use",
         0x70,
         dword(1) + byte(1) + byte(0),
         {line(">>[Clan] Clan tag already in use.", Orange), found0}},
        {"too soon",
         0x70,
         dword(1) + byte(2) + byte(0),
         {line(">>[Clan] You have already created a clan within the minimum time period.", Orange), found0}},
        {"already in a clan",
         0x70,
         dword(1) + byte(8) + byte(0),
         {line(">>[Clan] You cannot create a clan (already in a clan?).", Orange), found0}},
        {"invalid tag",
         0x70,
         dword(1) + byte(10) + byte(0),
         {line(">>[Clan] Invalid clan tag.", Orange), found0}},
        {"too few members, with the names found",
         0x70,
         dword(1) + byte(3) + byte(2) + nt("Ann") + nt("Ben"),
         {line(">>[Clan] Not enough members to create the clan (2).", Orange),
          line(">>[Clan] Found 2 users.", Yellow), line(">> Ann", Cyan), line(">> Ben", Cyan)}},
        {"unknown status is unhandled",
         0x70,
         dword(1) + byte(7) + byte(0),
         {line(">>[Clan] Unknown clan invitation list status code (7).", Orange), found0},
         false},
    };
    for (const PacketCase& c : cases) expectPacket(c);
}

// CreateClan runs first so that a pending tag and name exist, and its own output is drained before
// the candidate lists arrive.
TEST(ClanPackets, NineCandidatesAreInvitedEightAreTooFew) {
    ClanHarness h;
    h.war3().CreateClan("QRV", "Quarvel Clan");
    (void)h.sent();
    (void)h.said();

    // Status 0 with eight names is still refused here: nine candidates are required, so the bot
    // prints the warning and the eight names and sends no invitation.
    EXPECT_TRUE(h.receive(0x70, dword(1) + byte(0) + byte(8) + names(8)));
    EXPECT_TRUE(h.sent().empty());
    std::vector<Line> expected{line(">>[Clan] Not enough candidates were found (9 required).  Candidates "
                                    "must be in the same channel and "
                                    "not already in a clan.",
                                    Orange),
                               line(">>[Clan] Found 8 users.", Yellow)};
    for (int i = 1; i <= 8; ++i) expected.push_back(line(">> Peon" + std::to_string(i), Cyan));
    EXPECT_EQ(h.said(), expected);

    EXPECT_TRUE(h.receive(0x70, dword(1) + byte(0) + byte(9) + names(9)));
    // With nine names the bot sends 0x71: cookie 1, the pending name, the pending tag "QRV " in
    // wire form with its zero first, the count 9, and the names copied over in their order.
    EXPECT_EQ(h.sent(), (std::vector<Bytes>{bncs(0x71, dword(1) + nt("Quarvel Clan") +
                                                           std::string("\0VRQ", 4) + byte(9) + names(9))}));
    const std::vector<Line> said = h.said();
    // That makes 11 lines: the inviting line, the count line and nine names. The ASSERT stops the
    // test before said[10] is read if fewer lines came.
    ASSERT_EQ(said.size(), 11u);
    EXPECT_EQ(said[0], line(">>[Clan] Inviting users...", Cyan));
    EXPECT_EQ(said[1], line(">>[Clan] Found 9 users.", Yellow));
    EXPECT_EQ(said[10], line(">> Peon9", Cyan));
}

// A 0x71 body is a cookie, a status and, on failure, the name of the user at fault. For statuses 4
// and 5 the name is a second coloured piece of the same Line. For an unknown status the name comes
// as a separate line and receive returns false.
TEST(ClanPackets, MassInvitationResults) {
    const PacketCase cases[] = {
        {"success", 0x71, dword(1) + byte(0), {line(">>[Clan] Clan mass invite success!", Green)}},
        {"declined, the name on the same line",
         0x71,
         dword(1) + byte(4) + nt("Ann"),
         {{{">>[Clan] Clan mass invite failed - a user declined.", Orange}, {">> Ann", LightGreen}}}},
        {"cannot invite, the name on the same line",
         0x71,
         dword(1) + byte(5) + nt("Ann"),
         {{{">>[Clan] cannot invite (not in channel or already in clan).", Orange}, {">> Ann", LightGreen}}}},
        {"unknown status is unhandled",
         0x71,
         dword(1) + byte(9) + nt("Ann"),
         {line(">>[Clan] Unknown mass invite response.", Orange), line(">> Ann", LightGreen)},
         false},
    };
    for (const PacketCase& c : cases) expectPacket(c);
}

// Invite (0x77), remove (0x78) and rank change (0x7A) results share the cookie-and-status body.
// Each maps the status bytes it knows to a message; any other status gets that packet's "unknown"
// text and receive returns false. Invite and remove lines have no ">>" prefix, while the rank
// lines do.
TEST(ClanPackets, InvitationRemovalAndRankResults) {
    const PacketCase cases[] = {
        {"invite 0", 0x77, result(0), {line("[Clan] Clan invitation accepted!", Green)}},
        {"invite 1", 0x77, result(1), {line("[Clan] Invitation sent to invalid user.", Orange)}},
        {"invite 4", 0x77, result(4), {line("[Clan] Clan invitation rejected.", Orange)}},
        {"invite 5",
         0x77,
         result(5),
         {line("[Clan] Clan invitation failed (user is not in channel or is already in a clan).", Orange)}},
        {"invite 7",
         0x77,
         result(7),
         {line("[Clan] Clan invitation failed (you do not have invite privileges).", Orange)}},
        {"invite 8", 0x77, result(8), {line("[Clan] Clan invitation failed (cannot invite user).", Orange)}},
        {"invite 9", 0x77, result(9), {line("[Clan] Clan invitation failed (clan is full).", Orange)}},
        {"invite unknown",
         0x77,
         result(3),
         {line("[Clan] Clan invitation failed (unknown reason).", Orange)},
         false},
        {"remove 0", 0x78, result(0), {line("[Clan] User successfully removed from clan!", Green)}},
        {"remove 1", 0x78, result(1), {line("[Clan] Clan user removal failed.", Orange)}},
        {"remove 7",
         0x78,
         result(7),
         {line("[Clan] Clan user removal failed (you do not have permission to remove that user).", Orange)}},
        {"remove 8",
         0x78,
         result(8),
         {line("[Clan] Clan user removal failed (you cannot remove users from the clan during the probation "
               "period).",
               Orange)}},
        {"remove unknown",
         0x78,
         result(2),
         {line("[Clan] Clan user removal failed (unknown reason).", Orange)},
         false},
        {"rank 0", 0x7A, result(0), {line(">>[Clan] User successfully demoted/promoted!", Green)}},
        {"rank 1", 0x7A, result(1), {line(">>[Clan] User rank change failed.", Orange)}},
        {"rank 2",
         0x7A,
         result(2),
         {line(">>[Clan] User rank change failed (still in probation period).", Orange)}},
        {"rank 7",
         0x7A,
         result(7),
         {line(">>[Clan] User rank change failed (you are not authorized to perform rank changes; must be a "
               "shaman or cheiftan).",
               Orange)}},
        {"rank 8",
         0x7A,
         result(8),
         {line(">>[Clan] User rank change failed (that person has a higher rank than you)", Orange)}},
        {"rank unknown", 0x7A, result(3), {line(">>[Clan] User Promote/Demote Exception", Orange)}, false},
    };
    for (const PacketCase& c : cases) expectPacket(c);
}

// 0x75 carries a byte, the tag in wire form and the bot's rank, so rank 4 prints as Chieftan. 0x7E
// names a removed member with the blanks trimmed. 0x7F is one member entry, here rank 2 (Grunt)
// with status 2 and a location. 0x81 prints the old and new rank as numbers. With no member list
// loaded, a 0x74 success cannot name the chieftain. 0x7C prints nothing and stays unhandled.
TEST(ClanPackets, MemberNoticesAndOwnClan) {
    const PacketCase cases[] = {
        {"own clan",
         0x75,
         byte(0) + std::string("RTS\0", 4) + byte(4),
         {line("[Clan] You are a Chieftan in Clan STR.", Cyan)}},
        {"left the clan",
         0x76,
         byte(0),
         {line(">>[Clan] You have left the clan or have been removed", Orange)}},
        {"member removed, blanks trimmed",
         0x7E,
         nt("  Ann "),
         {line("[Clan] Ann has been removed from the clan.", Yellow)}},
        {"member status",
         0x7F,
         member("Ann", 2, 2, "Clan QRV"),
         {line("[Clan] Status update: Ann is now a Grunt and In Channel Clan QRV", Cyan)}},
        {"own rank changed",
         0x81,
         byte(2) + byte(3) + nt("Boss"),
         {line("[Clan] Boss changed your rank from 2 to 3.", Cyan)}},
        {"member list",
         0x7D,
         memberList({member("Ann", 1, 0), member("Ben", 9, 4)}),
         {line("[Clan] Your clan has 2 members.", Cyan)}},
        {"disbanded", 0x73, result(0), {line("[Clan] Your clan has been disbanded.", Orange)}},
        {"disband failed", 0x73, result(1), {line("[Clan] Clan disband failed.", Orange)}},
        {"disband too early",
         0x73,
         result(2),
         {line("[Clan] Clan disband failed (the clan is too young to be disbanded).", Orange)}},
        {"disband not allowed",
         0x73,
         result(7),
         {line("[Clan] Clan disband failed (only the chieftain may disband the clan).", Orange)}},
        {"disband unknown",
         0x73,
         result(9),
         {line("[Clan] Clan disband failed (unknown reason).", Orange)},
         false},
        {"new chieftain, no list to name him",
         0x74,
         result(0),
         {line("[Clan] Your clan has a new chieftain.", Yellow)}},
        {"chieftain change failed", 0x74, result(1), {line("[Clan] Chieftain change failed.", Orange)}},
        {"chieftain change unknown",
         0x74,
         result(3),
         {line("[Clan] Chieftain change failed (unknown reason).", Orange)},
         false},
        {"no clan packet", 0x7C, dword(1) + dword(0) + nt("motd"), {}, false},
    };
    for (const PacketCase& c : cases) expectPacket(c);
}

// Packets as the open server family sends them: a short tag with its zero first, and one count byte
// before the names of a creation invitation.
TEST(ClanPackets, OpenServerShapes) {
    // Decline is set so that the creation invitation below is answered at once, without a prompt.
    // The 0x75 bytes come as a raw capture, and substr(4) drops the four header bytes so that only
    // the body reaches receive.
    ClanHarness h;
    h.war3().setAcceptInvite(War3Parse::kDecline);
    ASSERT_TRUE(h.receive(0x75, hexBytes("ff 75 0a 00 00 00 54 56 51 04").substr(4)));
    EXPECT_EQ(h.said(), (std::vector<Line>{line("[Clan] You are a Chieftan in Clan QVT.", Cyan)}));
    // The tag read from 0x75 stays in the clan state.
    EXPECT_EQ(h.clan.clanTag(), "QVT");

    // A 0x72 body holds a cookie, the tag with its zero first, the clan name, the inviter, one
    // count byte, and then that many names.
    std::string creation = hexBytes("01 00 00 00 54 56 51 00") + nt("Quarvel Test") + nt("qvbot") + byte(9);
    for (int i = 1; i <= 9; ++i) creation += nt("m" + std::to_string(i));
    ASSERT_TRUE(h.receive(0x72, creation));
    EXPECT_EQ(h.said(), (std::vector<Line>{
                            line(">>[Clan] You have been invited to create a clan!", LightGreen),
                            line(">>[Clan] Clan Quarvel Test [QVT]", Yellow),
                            line(">>[Clan] Invited by: qvbot; inviting 9 total users.", White),
                            line(">>[Clan] You have declined the invitation.", Red),
                        }));
    // The answer copies back the cookie, the tag bytes as received and the inviter, and ends with
    // 4 for a decline.
    EXPECT_EQ(h.sent(),
              (std::vector<Bytes>{bncs(0x72, hexBytes("01 00 00 00 54 56 51 00") + nt("qvbot") + byte(4))}));
}

// The bot's own rank also comes in the member entries about itself: after a founding the server gives
// every member the same rank in 0x75, and later changes of the bot's rank come only as 0x7F.
TEST(ClanPackets, OwnRankFromTheMemberEntries) {
    ClanHarness h;
    // The bot name differs in case from the "quarvelbot" list entry below, yet that entry still
    // sets the bot's rank, so the names are matched regardless of case. OnEnterChat sends a list
    // request, which is drained here.
    h.chat.BotName = "QuarvelBot";
    h.clan.OnEnterChat(productCoded("W3XP"));
    (void)h.sent();

    // Founded while in chat: the server's rank is not the bot's, and the bot asks for the new list.
    ASSERT_TRUE(h.receive(0x75, byte(0) + std::string("\0VRQ", 4) + byte(4)));
    // Rank 4 in 0x75 makes the bot leader for now, and because the bot is in chat it asks for the
    // member list straight away.
    EXPECT_TRUE(h.clan.amLeader());
    EXPECT_EQ(h.sent(), (std::vector<Bytes>{bncs(0x7D, dword(ClanHarness::kTick))}));
    ASSERT_TRUE(h.receive(0x7D, memberList({member("Chief", 4, 1), member("quarvelbot", 1, 2)})));
    // The bot's own list entry, rank 1, replaces the rank that 0x75 gave.
    EXPECT_FALSE(h.clan.amLeader());

    ASSERT_TRUE(h.receive(0x7F, member("Chief", 3, 1)));  // another member: the bot's rank stays
    EXPECT_FALSE(h.clan.amLeader());
    // An entry about the bot itself carries rank 4, which restores the leader flag.
    ASSERT_TRUE(h.receive(0x7F, member("QuarvelBot", 4, 2, "Clan QRV")));
    EXPECT_TRUE(h.clan.amLeader());
    (void)h.said();

    // The new chieftain is named from the list the updates left.
    ASSERT_TRUE(h.receive(0x74, result(0)));
    EXPECT_EQ(h.said(),
              (std::vector<Line>{line("[Clan] QuarvelBot is the new chieftain of your clan.", Yellow)}));
    // A later 0x7F demoting the bot to rank 2 clears the flag. None of these updates sent any
    // packet.
    ASSERT_TRUE(h.receive(0x7F, member("QuarvelBot", 2, 2)));
    EXPECT_FALSE(h.clan.amLeader());
    EXPECT_TRUE(h.sent().empty());
}

// A refused disband (status 7) keeps the tag and the member list. A successful one (status 0)
// clears the tag, the leader flag and the list.
TEST(ClanPackets, DisbandingEndsTheClan) {
    ClanHarness h;
    ASSERT_TRUE(h.receive(0x75, byte(0) + std::string("\0VRQ", 4) + byte(4)));
    ASSERT_TRUE(h.receive(0x7D, memberList({member("Ann", 1, 1)})));
    ASSERT_TRUE(h.receive(0x73, result(7)));  // refused: all stays
    EXPECT_EQ(h.clan.clanTag(), "QRV");
    EXPECT_EQ(h.members().size(), 1u);
    ASSERT_TRUE(h.receive(0x73, result(0)));
    EXPECT_EQ(h.clan.clanTag(), "");
    EXPECT_FALSE(h.clan.amLeader());
    EXPECT_TRUE(h.members().empty());
}

// A 0x81 body is old rank, new rank, then name, and the flag follows the new rank. 4 to 2 clears
// the flag, and 2 to 3 sets it again, so a shaman counts as leader too. 0x76 clears both the flag
// and the tag.
TEST(ClanPackets, LeaderFlagFollowsOwnRank) {
    ClanHarness h;
    EXPECT_FALSE(h.clan.amLeader());
    ASSERT_TRUE(h.receive(0x75, byte(0) + std::string("VRQ\0", 4) + byte(4)));
    EXPECT_TRUE(h.clan.amLeader());
    EXPECT_EQ(h.clan.clanTag(), "QRV");
    ASSERT_TRUE(h.receive(0x81, byte(4) + byte(2) + nt("Boss")));
    EXPECT_FALSE(h.clan.amLeader());
    ASSERT_TRUE(h.receive(0x81, byte(2) + byte(3) + nt("Boss")));
    EXPECT_TRUE(h.clan.amLeader());
    ASSERT_TRUE(h.receive(0x76, byte(0)));
    EXPECT_FALSE(h.clan.amLeader());
    EXPECT_EQ(h.clan.clanTag(), "");
}

// Each body stops short of a field that its handler needs. receive still returns true, but it only
// prints the read-past-end error: no packet goes out, no prompt appears, and the tag and member
// list stay as they were before the packet.
TEST(ClanPackets, ShortPacketsAreReportedAndChangeNothing) {
    struct Case {
        const char* name;
        uint8_t id;
        std::string body;
    };
    const Case cases[] = {
        {"candidates missing a name", 0x70, dword(1) + byte(0) + byte(9) + names(8)},
        {"mass invite failure without its name", 0x71, dword(1) + byte(4)},
        {"creation invitation without its names", 0x72,
         dword(1) + "VRQ" + '\0' + nt("Q") + nt("Ann") + byte(2)},
        {"own clan without its rank", 0x75, byte(0) + std::string("VRQ\0", 4)},
        {"left the clan, empty", 0x76, ""},
        {"result without its status", 0x77, dword(1)},
        {"invitation without its inviter", 0x79, dword(1) + std::string("VRQ\0", 4) + nt("Quarvel")},
        {"member list cut in the second member", 0x7D, dword(1) + byte(2) + member("Ann", 1, 1) + nt("Ben")},
        {"removal without its zero", 0x7E, "Ann"},
        {"own rank change without the name", 0x81, byte(2) + byte(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClanHarness h;
        // Ask is set so that an invitation which got through would show up as a prompt, and the
        // "Old" list is loaded so that any change to the list can be seen.
        h.war3().setAcceptInvite(War3Parse::kAsk);
        ASSERT_TRUE(h.receive(0x7D, memberList({member("Old", 1, 1)})));
        (void)h.said();
        EXPECT_TRUE(h.receive(c.id, c.body));
        EXPECT_EQ(
            h.said(),
            (std::vector<Line>{line("Error #-2147220303: Trying to read past end of packet.", Orange)}));
        EXPECT_TRUE(h.sent().empty());
        EXPECT_TRUE(h.desktop.prompts.empty());
        // A list item holds the name, the rank name and the status name: rank 1 shows as "Peon"
        // and status 1 as "Online".
        EXPECT_EQ(h.members(), (std::vector<ClanListItem>{{"Old", "Peon", "Online"}}));
        EXPECT_EQ(h.clan.clanTag(), "");
    }
}

// An invitation is answered by the setting without asking, or by the owner later; either way with the
// cookie and tag the server sent.
TEST(ClanInvitations, DecidedByTheSetting) {
    // The tag has its zero after the letters. The creation body adds a count and names after the
    // inviter, and the join body ends at the inviter.
    const std::string tag("VRQ\0", 4);
    const std::string creation =
        dword(0xCAFE0001) + tag + nt("Quarvel Clan") + nt("Boss") + byte(2) + nt("Ann") + nt("Ben");
    const std::string join = dword(0xCAFE0002) + tag + nt("Quarvel Clan") + nt("Boss");
    const Line accepted = line(">>[Clan] You have accepted the invitation.", Green);
    const Line declined = line(">>[Clan] You have declined the invitation.", Red);
    const std::vector<Line> creationLines{
        line(">>[Clan] You have been invited to create a clan!", LightGreen),
        line(">>[Clan] Clan Quarvel Clan [QRV]", Yellow),
        line(">>[Clan] Invited by: Boss; inviting 2 total users.", White)};
    const Line joinLine{{">>[Clan] You have been invited to join Clan Quarvel Clan [", Yellow},
                        {"QRV", Silver},
                        {"] by ", Yellow},
                        {"Boss", LightGreen},
                        {".", Yellow}};
    struct Case {
        const char* name;
        int16_t setting;
        uint8_t id;
        std::string body;
        std::vector<Line> lines;
        Bytes answer;
    };
    // Takes the lines by value, so each case gets its own copy with the closing line appended.
    const auto with = [](std::vector<Line> lines, const Line& last) {
        lines.push_back(last);
        return lines;
    };
    // Each answer copies back the cookie, the tag and the inviter, and ends with 6 for accept or 4
    // for decline. A setting of 7, which is neither accept nor ask, declines.
    const Case cases[] = {
        {"creation accepted", War3Parse::kAccept, 0x72, creation, with(creationLines, accepted),
         bncs(0x72, dword(0xCAFE0001) + tag + nt("Boss") + byte(6))},
        {"creation declined", War3Parse::kDecline, 0x72, creation, with(creationLines, declined),
         bncs(0x72, dword(0xCAFE0001) + tag + nt("Boss") + byte(4))},
        {"join accepted",
         War3Parse::kAccept,
         0x79,
         join,
         {joinLine, accepted},
         bncs(0x79, dword(0xCAFE0002) + tag + nt("Boss") + byte(6))},
        {"join declined by 2",
         War3Parse::kDecline,
         0x79,
         join,
         {joinLine, declined},
         bncs(0x79, dword(0xCAFE0002) + tag + nt("Boss") + byte(4))},
        {"any other value declines",
         7,
         0x79,
         join,
         {joinLine, declined},
         bncs(0x79, dword(0xCAFE0002) + tag + nt("Boss") + byte(4))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClanHarness h;
        h.war3().setAcceptInvite(c.setting);
        EXPECT_TRUE(h.receive(c.id, c.body));
        EXPECT_EQ(h.said(), c.lines);
        EXPECT_EQ(h.sent(), std::vector<Bytes>{c.answer});
        EXPECT_TRUE(h.desktop.prompts.empty());
    }
}

// With Ask set, each invitation raises a prompt and sends nothing. The answer is a callback kept
// in pendingQuestions in the order the prompts were asked.
TEST(ClanInvitations, TheOwnerIsAskedWithoutHoldingUpTheConnection) {
    ClanHarness h;
    h.war3().setAcceptInvite(War3Parse::kAsk);
    const std::string tag("VRQ\0", 4);
    ASSERT_TRUE(h.receive(0x79, dword(0xCAFE0002) + tag + nt("Quarvel Clan") + nt("Boss")));
    ASSERT_TRUE(h.receive(0x72, dword(0xCAFE0001) + tag + nt("New Clan") + nt("Ann") + byte(0)));
    EXPECT_EQ(
        h.desktop.prompts,
        (std::vector<std::string>{"You have been invited to join Clan Quarvel Clan [QRV] by Boss\r\nAccept?",
                                  "You have been invited to create Clan New Clan [QRV] by Ann\r\nAccept?"}));
    EXPECT_EQ(h.desktop.questionTitles,
              (std::vector<std::string>{"Clan Invitation", "Clan Creation Invitation"}));
    EXPECT_TRUE(h.sent().empty());
    (void)h.said();

    // Other packets go on meanwhile; the answers go out when given, in the order given.
    ASSERT_TRUE(h.receive(0x77, result(0)));
    // The creation prompt, asked second, is answered first with a decline. Its reply goes out
    // first, so replies follow the order of the answers, not the order the invitations arrived in.
    h.desktop.pendingQuestions[1](false);
    h.desktop.pendingQuestions[0](true);
    EXPECT_EQ(h.sent(), (std::vector<Bytes>{bncs(0x72, dword(0xCAFE0001) + tag + nt("Ann") + byte(4)),
                                            bncs(0x79, dword(0xCAFE0002) + tag + nt("Boss") + byte(6))}));
    EXPECT_EQ(h.said(), (std::vector<Line>{line("[Clan] Clan invitation accepted!", Green),
                                           line(">>[Clan] You have declined the invitation.", Red),
                                           line(">>[Clan] You have accepted the invitation.", Green)}));
}

// The prompt's callback outlives the session that raised it. After disconnected() and a fresh
// logon, answering it neither sends a packet nor prints a line.
TEST(ClanInvitations, AnAnswerAfterTheConnectionEndedSendsNothing) {
    ClanHarness h;
    h.war3().setAcceptInvite(War3Parse::kAsk);
    ASSERT_TRUE(h.receive(0x79, dword(1) + std::string("VRQ\0", 4) + nt("Quarvel Clan") + nt("Boss")));
    h.clan.disconnected();
    h.clan.logonStarted(productCoded("W3XP"));  // a new session with a new clan object
    (void)h.said();
    h.desktop.pendingQuestions[0](true);
    EXPECT_TRUE(h.sent().empty());
    EXPECT_TRUE(h.said().empty());
}

// With auto ranking off, the member list only prints its count. "Gone" keeps access 20 and Ann is
// never added.
TEST(ClanMemberList, AutoRankingOffLeavesTheUsersAlone) {
    ClanHarness h;
    h.db.SetUser("Gone", 20, "C", "Peon");
    h.settings.AutoClanRank = false;
    ASSERT_TRUE(h.receive(0x7D, memberList({member("Ann", 2, 1)})));
    EXPECT_EQ(h.said(), (std::vector<Line>{line("[Clan] Your clan has 1 members.", Cyan)}));
    EXPECT_EQ(h.db.GetAccess("Gone"), 20);
    EXPECT_EQ(h.db.GetAccess("Ann"), 0);
}

// With auto ranking on, Ann at rank 2 gets access 40 and Ben at rank 4 gets 100. "Gone", stored
// earlier but absent from the list, drops to 0.
TEST(ClanMemberList, AutoRankingAddsMembersAndPrunesThoseWhoLeft) {
    ClanHarness h;
    h.db.SetUser("Gone", 20, "C", "Peon");
    h.settings.AutoClanRank = true;
    h.settings.DisClan = false;  // no clan messages at all
    ASSERT_TRUE(h.receive(0x7D, memberList({member("Ann", 2, 1), member("Ben", 4, 0)})));
    EXPECT_TRUE(h.said().empty());
    EXPECT_EQ(h.db.GetAccess("Ann"), 40);
    EXPECT_EQ(h.db.GetAccess("Ben"), 100);
    EXPECT_EQ(h.db.GetAccess("Gone"), 0);

    // An empty list empties the view and removes nobody.
    ASSERT_TRUE(h.receive(0x7D, memberList({})));
    EXPECT_TRUE(h.members().empty());
    EXPECT_EQ(h.db.GetAccess("Ann"), 40);
}

// The War3 clan object exists only while logged on with W3XP or WAR3. Entering chat requests the
// member list, and the invite setting starts at decline.
TEST(ClanModule, TheClanObjectLivesWithAWarcraftThreeSession) {
    ClanHarness h;  // logged on as W3XP
    ASSERT_NE(h.clan.war3(), nullptr);
    h.clan.OnEnterChat(productCoded("W3XP"));
    EXPECT_EQ(h.sent(), (std::vector<Bytes>{bncs(0x7D, dword(ClanHarness::kTick))}));
    EXPECT_EQ(h.war3().acceptInvite(), War3Parse::kDecline);
    ASSERT_TRUE(h.receive(0x7D, memberList({member("Ann", 2, 1)})));
    ASSERT_TRUE(h.receive(0x75, byte(0) + std::string("VRQ\0", 4) + byte(3)));
    // Joining a clan in 0x75 while in chat sends one fresh list request.
    EXPECT_EQ(h.sent().size(), 1u);  // a clan joined in chat: its list

    // disconnected() destroys the object and clears the members, the flag and the tag. After that
    // a clan packet goes unhandled.
    h.clan.disconnected();
    EXPECT_EQ(h.clan.war3(), nullptr);
    EXPECT_TRUE(h.members().empty());
    EXPECT_FALSE(h.clan.amLeader());
    EXPECT_EQ(h.clan.clanTag(), "");
    EXPECT_FALSE(h.receive(0x75, byte(0) + std::string("VRQ\0", 4) + byte(3)));

    // A STAR logon creates no clan object, and entering chat then sends no list request.
    h.clan.logonStarted(productCoded("STAR"));
    h.clan.OnEnterChat(productCoded("STAR"));
    EXPECT_EQ(h.clan.war3(), nullptr);
    EXPECT_TRUE(h.sent().empty());
    h.clan.logonStarted(productCoded("WAR3"));
    EXPECT_NE(h.clan.war3(), nullptr);
}

}  // namespace
