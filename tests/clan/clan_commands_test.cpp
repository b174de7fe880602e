// The clan commands behind the real parser, on the clan object with an in-memory chat socket.
#include "commands/clan_commands.h"

#include <gtest/gtest.h>

#include "../commands/moderation_harness.h"
#include "clan_harness.h"
#include "moderation/stored_safelist.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

// Builds the clan module on the moderation harness's users, chat queue and console, so clan
// commands go through the same registry, parser and access levels as the moderation commands.
struct ClanCommandsHarness : ModerationCommandsHarness {
    FakeTransport bnet;
    StoredSafelist rankSafelist{lists};
    RanksModule ranks{settings, chat, console, folder, users, rankSafelist};
    // The channel-menu parser drops everything it gets, so only the registry's clan commands act
    // on typed and spoken lines.
    struct RecordingParser : CommandParser {
        void ParseCommand(const std::string&, const std::string&, bool) override {}
    } channelMenu;
    ClanModule clan{{bnet, clock, console, desktop, settings, chat, ranks.clan(), channelMenu}};

    // Levels 99, 79, 20 and 19 sit just below or at the thresholds the cases probe: 100 for
    // acceptinvite, 80 for clan and invite, 20 for cinfo.
    ClanCommandsHarness() {
        for (const auto& [name, level] : std::initializer_list<std::pair<const char*, int16_t>>{
                 {"Ninetynine", 99}, {"Almost", 79}, {"Member", 20}, {"Nineteen", 19}})
            users.SetUser(name, level, "", "");
        registerClanCommands(registry, {clan, users, queue});
        bnet.setState(SocketState::Connected);
        // The fixed tick comes back as the first dword of the refreshclanlist (0x7D) and
        // createclan (0x70) packets.
        clock.setTick(0x01020304);
        // Logging on as W3XP turns on the Warcraft III clan parser. WithoutAClan switches to STAR
        // to see the "War3 not enabled" answers.
        clan.logonStarted(productCoded("W3XP"));
    }
    void receive(uint8_t id, const std::string& body) {
        Packet p(body);
        ASSERT_TRUE(clan.otherPacket(id, p));
    }
    std::vector<Bytes> packets() {
        std::vector<Bytes> out = asBytes(bnet.sent());
        bnet.clearSent();
        return out;
    }
};

// One command, with what it must queue for chat and the raw packets it must send to the server.
// Both are empty when the command is refused or does not match.
struct Case {
    const char* name;
    std::string speaker;  // "" for the console
    std::string line;
    // Each entry is a queued chat line as takeSent reports it, ending in an @ and a number.
    Sent queued;
    std::vector<Bytes> packets;
};

// An empty speaker types the line on the console, which skips the access check. Any other speaker
// says it in channel, where the trigger and the speaker's level apply.
void run(ClanCommandsHarness& h, const Case& c) {
    SCOPED_TRACE(c.name);
    if (c.speaker.empty())
        h.type(c.line);
    else
        h.say(c.speaker, c.line);
    EXPECT_EQ(h.takeSent(), c.queued);
    EXPECT_EQ(h.packets(), c.packets);
}

std::string byte(uint8_t b) { return std::string(1, static_cast<char>(b)); }

TEST(ClanCommands, AnswersAndAccess) {
    // Each case gets a new harness so the queue, the sent packets and the clan state start clean.
    // Refused commands answer nothing at all, not even an error whisper. Rank 4 (chieftan) is
    // never sent: crank looks the member up instead, and the list is empty here, so Owner is not
    // found.
    const Case cases[] = {
        {"clan private",
         "Boss",
         "!clan private",
         {"/clan private@4", "/w Boss The clan channel is now private and only clan members may enter.@1"},
         {}},
        {"clan pub by its alias",
         "Boss",
         "!c PUB",
         {"/clan public@2", "/w Boss The clan channel is now public and anyone can enter.@1"},
         {}},
        {"clan below 80", "Almost", "!clan private", {}, {}},
        {"clan with another word", "Boss", "!clan open", {}, {}},
        {"crank to grunt",
         "Mod",
         "!crank Helper 2",
         {"/w Mod Attempted to change Helper to grunt.@1"},
         {bncs(0x7A, dword(11) + nt("Helper") + byte(2))}},
        {"crank to shaman by word",
         "Mod",
         "!crank Helper Shaman",
         {"/w Mod Attempted to change Helper to shaman.@1"},
         {bncs(0x7A, dword(2) + nt("Helper") + byte(3))}},
        {"crank below the command level", "Helper", "!crank Nineteen 1", {}, {}},
        {"crank of an equal",
         "Mod",
         "!crank Peer peon",
         {"/w Mod That user has higher access or is safelisted.@1"},
         {}},
        {"crank of a higher user",
         "Mod",
         "!crank Owner 1",
         {"/w Mod That user has higher access or is safelisted.@1"},
         {}},
        {"crank of anyone from the console",
         "",
         "/crank Owner 1",
         {},
         {bncs(0x7A, dword(11) + nt("Owner") + byte(1))}},
        {"crank with another rank looks the member up",
         "Mod",
         "!crank Owner 4",
         {"/w Mod Owner was not found in the clan list.@1"},
         {}},
        {"crank without a name", "Mod", "!crank", {}, {}},
        {"cremove",
         "Mod",
         "!crem Helper",
         {"/w Mod Attempted to remove Helper from the clan.@1"},
         {bncs(0x78, dword(2) + nt("Helper"))}},
        {"cremove of a higher user",
         "Mod",
         "!cremove Boss",
         {"/w Mod That user has higher access or is safelisted.@1"},
         {}},
        {"cinfo at 20",
         "Member",
         "!cinfo Nobody",
         {"/w Member Nobody was not found in the clan list.@1"},
         {}},
        {"cinfo below 20", "Nineteen", "!cinfo Nobody", {}, {}},
        {"invite",
         "Boss",
         "!invite Ann",
         {"/w Boss [ Ann] invite sent.@1"},
         {bncs(0x77, dword(1) + nt("Ann"))}},
        {"invite below 80", "Almost", "!invite Ann", {}, {}},
        {"invite without a name", "Boss", "!invite", {}, {}},
        {"refreshclanlist",
         "Boss",
         "!refreshclanlist",
         {"/w Boss Clan list refreshed@1"},
         {bncs(0x7D, dword(0x01020304))}},
        {"acceptinvite below 100", "Ninetynine", "!acceptinvite", {}, {}},
        {"createclan is the console's alone", "Owner", "!createclan QRV", {}, {}},
    };
    for (const Case& c : cases) {
        ClanCommandsHarness h;
        run(h, c);
    }
}

// acceptinvite and declineinvite flip the War3Parse answer flag, and both need a speaker at level
// 100 or more.
TEST(ClanCommands, InvitationAnswersAndClanCreation) {
    ClanCommandsHarness h;
    h.say("Owner", "!acceptinvite");
    EXPECT_EQ(h.clan.war3()->acceptInvite(), War3Parse::kAccept);
    h.say("Owner", "!declineinvite");
    EXPECT_EQ(h.clan.war3()->acceptInvite(), War3Parse::kDecline);
    EXPECT_EQ(h.takeSent(), (Sent{"/w Owner Now auto-accepting all invites.@1",
                                  "/w Owner Now auto-declining all invites.@1"}));

    // A sent invite adds 100 to the queue's credit.
    const int32_t credit = h.queue.credit;
    h.say("Boss", "!invite Ann");
    EXPECT_EQ(h.queue.credit, credit + 100);

    (void)h.packets();
    h.type("/createclan QRV");
    // The tag is four bytes with zero padding in front and its letters reversed: "QRV" goes out as
    // "\0VRQ" after the tick.
    EXPECT_EQ(h.packets(), (std::vector<Bytes>{bncs(0x70, dword(0x01020304) + std::string("\0VRQ", 4))}));
    EXPECT_EQ(h.clan.war3()->PendingClanName(), "QRV");
    const std::vector<Line> shown = h.shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 1], (Line{{"Clan creation started.", colors::LightGreen}}));
}

// Without Warcraft III each command answers "War3 not enabled", with no full stop for
// refreshclanlist. crank and cremove still claim an attempt, and no packet goes out in any case.
TEST(ClanCommands, WithoutAClan) {
    const Case cases[] = {
        {"acceptinvite", "Owner", "!acceptinvite", {"/w Owner War3 not enabled.@1"}, {}},
        {"declineinvite", "Owner", "!declineinvite", {"/w Owner War3 not enabled.@1"}, {}},
        {"invite", "Boss", "!invite Ann", {"/w Boss War3 not enabled.@1"}, {}},
        {"refreshclanlist without a full stop",
         "Boss",
         "!refreshclanlist",
         {"/w Boss War3 not enabled@1"},
         {}},
        {"crank answers as if sent",
         "Mod",
         "!crank Helper 1",
         {"/w Mod Attempted to change Helper to peon.@1"},
         {}},
        {"cremove answers as if sent",
         "Mod",
         "!cremove Helper",
         {"/w Mod Attempted to remove Helper from the clan.@1"},
         {}},
    };
    for (const Case& c : cases) {
        ClanCommandsHarness h;
        // Logging on again as STAR replaces the W3XP logon from the harness constructor.
        h.clan.logonStarted(productCoded("STAR"));
        run(h, c);
    }
    // After a disconnect the console's createclan shows the same notice locally and sends nothing.
    ClanCommandsHarness h;
    h.clan.disconnected();
    h.type("/createclan QRV");
    EXPECT_EQ(h.shown().back(), (Line{{"War3 not enabled.", colors::LightGreen}}));
    EXPECT_TRUE(h.packets().empty());
}

// The list is ordered by rank, so Bob7 (Shaman) comes before Anna (Grunt) and Ann (Peon) in every
// multi-name answer. Matching ignores case: * is any run, # a digit, ? one character, [!a] any
// character but a, and [[] a literal bracket.
TEST(ClanCommands, MemberLookupByPattern) {
    ClanCommandsHarness h;
    h.receive(0x7D, memberList({member("Ann", 1, 1), member("Anna", 2, 0), member("Bob7", 3, 2),
                                member("b[x]", 0, 3)}));
    struct Lookup {
        const char* pattern;
        Sent queued;
    };
    // "bob?x" needs five characters ending in x, so Bob7 fails. The unclosed "b[x" matches nothing
    // rather than being read literally.
    const Lookup lookups[] = {
        {"ANN", {"/w Member Online - Ann (Peon) @1"}},
        {"an*", {"/w Member Offline - Anna (Grunt) @1", "/w Member Online - Ann (Peon) @1"}},
        {"bob#", {"/w Member In Channel - Bob7 (Shaman) @1"}},
        {"bob?x", {"/w Member bob?x was not found in the clan list.@1"}},
        {"[!a]*",
         {"/w Member In Channel - Bob7 (Shaman) @1",
          "/w Member In Public Game - b[x] (Peon(Probation Period)) @1"}},
        {"b[[]x]", {"/w Member In Public Game - b[x] (Peon(Probation Period)) @1"}},
        {"b[x", {"/w Member b[x was not found in the clan list.@1"}},
        // A word of the speaker never starts a line the server would take as a command.
        {"/ban", {"/w Member ban was not found in the clan list.@1"}},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.pattern);
        h.say("Member", std::string("!cinfo ") + l.pattern);
        EXPECT_EQ(h.takeSent(), l.queued);
    }
}

}  // namespace
