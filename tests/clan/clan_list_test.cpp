// The clan list's order as member packets arrive, and the popup actions on it and on the channel list.
#include <gtest/gtest.h>

#include "clan_harness.h"

using namespace quarvel;
using namespace quarvel::test;
using namespace quarvel::colors;

namespace {

// The names in list order.
std::string order(const std::vector<ClanListItem>& items) {
    // Joins the names with single spaces.
    std::string out;
    for (const ClanListItem& i : items) out += (out.empty() ? "" : " ") + i.name;
    return out;
}

// Builds an online member with the given rank, since only name and rank decide the order.
ClanListItem as(const char* name, const char* rank) { return {name, rank, "Online"}; }

// fill orders by rank: Chieftan, then Shaman, then Grunt, then Peon. Within each of these the last
// received comes first. Probation peons and unknown ranks go last, in the order received. Example:
// A Peon, B Shaman, C Grunt, D Chieftan, E Shaman gives D E B C A.
TEST(ClanList, OrderOfAMemberList) {
    struct Case {
        const char* name;
        std::vector<ClanListItem> received;
        std::string shown;
    };
    const Case cases[] = {
        {"each group's last received first",
         {as("A", "Peon"), as("B", "Shaman"), as("C", "Grunt"), as("D", "Chieftan"), as("E", "Shaman")},
         "D E B C A"},
        {"probation peons after every Peon, in the order received",
         {as("P1", "Peon(Probation Period)"), as("A", "Peon"), as("P2", "Peon(Probation Period)"),
          as("B", "Peon"), as("G", "Grunt")},
         "G B A P1 P2"},
        {"unknown ranks with the probation peons",
         {as("X", "?Rank"), as("C", "Chieftan"), as("P", "Peon(Probation Period)"), as("S", "Shaman")},
         "C S X P"},
        {"grunts and peons before the chieftan came",
         {as("G1", "Grunt"), as("A", "Peon"), as("G2", "Grunt"), as("D", "Chieftan"), as("S", "Shaman")},
         "D S G2 G1 A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClanListModel list;
        // The first fill must be replaced entirely, not merged; "Stale" must vanish.
        list.fill({as("Stale", "Peon")});
        list.fill(c.received);
        EXPECT_EQ(order(list.items()), c.shown);
    }
}

// Updates match names without regard to case and rewrite the stored spelling. A new rank keeps the
// member's place, an unknown name is appended and empty rank and status remove the member.
TEST(ClanList, UpdatesKeepThePlaceOfTheMember) {
    ClanListModel list;
    list.UpdateClanMember("Ann", "Grunt", "Online");
    EXPECT_TRUE(list.empty());  // never filled: nothing to update

    list.fill({as("A", "Peon"), as("B", "Grunt"), as("C", "Shaman")});
    ASSERT_EQ(order(list.items()), "C B A");
    // "b" replaces "B" at index 1 even though Shaman would sort first on a fresh fill.
    list.UpdateClanMember("b", "Shaman", "In Channel");  // any case; the new rank keeps the old place
    EXPECT_EQ(list.items()[1], (ClanListItem{"b", "Shaman", "In Channel"}));
    // A member not yet listed goes to the end, not into its rank group.
    list.UpdateClanMember("New", "Peon", "Offline");
    EXPECT_EQ(order(list.items()), "C b A New");
    // An empty rank and status means the member left; C is removed.
    list.UpdateClanMember("C", "", "");
    EXPECT_EQ(order(list.items()), "b A New");
    list.UpdateClanMember("Nobody", "", "");  // removing someone not listed adds nobody
    EXPECT_EQ(order(list.items()), "b A New");
    // The tooltip reads status, a dash, name and rank in brackets, with a trailing space.
    EXPECT_EQ(list.items()[0].toolTip(), "In Channel - b (Shaman) ");
}

// The widget redraws from the listener, so every change must reach it and a no-op must not.
TEST(ClanList, TheListenerHearsEveryChange) {
    // Records each notification so the test can check both which ones arrive and how many.
    struct Recorder : ClanListListener {
        void clanListChanged() override { heard.push_back("changed"); }
        void clanChatEntered(bool clanTab) override { heard.push_back(clanTab ? "chat+clan" : "chat"); }
        std::vector<std::string> heard;
    } rec;
    ClanListModel list;
    list.setListener(&rec);
    // An update before the first fill and a clear of an empty list change nothing, so the listener
    // must hear nothing.
    list.UpdateClanMember("Ann", "Grunt", "Online");  // never filled
    list.clear();                                     // already empty
    EXPECT_TRUE(rec.heard.empty());

    list.fill({as("A", "Peon")});
    list.UpdateClanMember("Nobody", "", "");  // not listed, nothing removed
    list.UpdateClanMember("A", "Grunt", "Online");
    list.UpdateClanMember("New", "Peon", "Offline");
    list.UpdateClanMember("A", "", "");
    list.clear();
    list.enterChat(true);
    list.enterChat(false);
    // Five changes: the fill, A's new rank, New added, A removed and the clear. Removing Nobody is
    // not heard. enterChat passes its flag through as "chat+clan" or "chat".
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"changed", "changed", "changed", "changed", "changed",
                                                   "chat+clan", "chat"}));
    // With the listener removed, fill must not call the recorder; its count stays at 7.
    list.setListener(nullptr);
    list.fill({as("A", "Peon")});
    EXPECT_EQ(rec.heard.size(), 7u);
}

// Any of the four online states maps to the Online icon, and Offline to its own. Any other text
// gets no icon.
TEST(ClanList, StatusIcons) {
    for (const char* online : {"Online", "In Channel", "In Public Game", "In Private Game"})
        EXPECT_EQ(clanStatusIcon(online), "Online") << online;
    EXPECT_EQ(clanStatusIcon("Offline"), "Offline");
    EXPECT_EQ(clanStatusIcon("Unknown Status"), "");
}

// Wire ranks 0 to 3 map to probation peon, Peon, Grunt and Shaman. Statuses 0, 1, 2 and 5 map to
// Offline, Online, In Channel and In Private Game.
TEST(ClanList, MemberPacketsReachTheList) {
    ClanHarness h;
    ASSERT_TRUE(h.receive(0x7D, memberList({member("Ann", 1, 0), member("Ben", 3, 2), member("Cy", 0, 5)})));
    EXPECT_EQ(h.members(), (std::vector<ClanListItem>{{"Ben", "Shaman", "In Channel"},
                                                      {"Ann", "Peon", "Offline"},
                                                      {"Cy", "Peon(Probation Period)", "In Private Game"}}));
    // 0x7F changes Ann's rank and status where she stands, and 0x7E removes Ben by name.
    ASSERT_TRUE(h.receive(0x7F, member("Ann", 2, 1, "")));
    ASSERT_TRUE(h.receive(0x7E, nt("Ben")));
    EXPECT_EQ(h.members(), (std::vector<ClanListItem>{{"Ann", "Grunt", "Online"},
                                                      {"Cy", "Peon(Probation Period)", "In Private Game"}}));
}

// One member of each rank, with realm and bot name set so profile addresses and invites have known
// values. said() is drained so each case sees only its own lines.
struct ActionsHarness : ClanHarness {
    ActionsHarness() {
        chat.War3RealmName = "Azeroth";
        chat.BotName = "QuarvelBot";
        (void)receive(0x7D, memberList({member("Peon", 1, 1), member("Grunt", 2, 1), member("Shaman", 3, 1),
                                        member("Chief", 4, 1), member("Prob", 0, 1)}));
        (void)said();
    }
    // Looks up positions by name because fill reorders the members by rank.
    size_t indexOf(const std::string& name) const {
        for (size_t i = 0; i < members().size(); ++i)
            if (members()[i].name == name) return i;
        throw std::logic_error(name);
    }
};

// promote raises the rank by one, with a probation peon going straight to Grunt, and refuses
// shaman and chieftan. demote lowers it, keeps a Peon at Peon and refuses the chieftan. Each
// refusal is an orange line with nothing sent.
TEST(ClanActions, PromoteDemoteAndRemoveByRank) {
    struct Case {
        const char* name;
        void (ClanActions::*action)(size_t);
        std::string member;
        std::vector<Bytes> sent;
        std::vector<Line> lines;
    };
    // Builds the expected 0x7A packet. Its first dword is 2 when the new rank is 3 and 11
    // otherwise, matching the crank command's packets.
    const auto rank = [](const char* who, uint8_t r) {
        return Bytes(bncs(0x7A, dword(r == 3 ? 2 : 11) + nt(who) + std::string(1, static_cast<char>(r))));
    };
    const Case cases[] = {
        {"promote a grunt to shaman", &ClanActions::promote, "Grunt", {rank("Grunt", 3)}, {}},
        {"promote a peon to grunt", &ClanActions::promote, "Peon", {rank("Peon", 2)}, {}},
        {"promote a probation peon to grunt", &ClanActions::promote, "Prob", {rank("Prob", 2)}, {}},
        {"promote a shaman",
         &ClanActions::promote,
         "Shaman",
         {},
         {line("You can't promote a shaman to chieftan.", Orange)}},
        {"promote the chieftan",
         &ClanActions::promote,
         "Chief",
         {},
         {line("You can't promote the chieftan!", Orange)}},
        {"demote a shaman to grunt", &ClanActions::demote, "Shaman", {rank("Shaman", 2)}, {}},
        {"demote a peon to peon", &ClanActions::demote, "Peon", {rank("Peon", 1)}, {}},
        {"demote the chieftan",
         &ClanActions::demote,
         "Chief",
         {},
         {line("You can't demote the chieftan!", Orange)}},
        {"remove", &ClanActions::remove, "Grunt", {bncs(0x78, dword(2) + nt("Grunt"))}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionsHarness h;
        (h.clan.actions().*c.action)(h.indexOf(c.member));
        EXPECT_EQ(h.sent(), c.sent);
        EXPECT_EQ(h.said(), c.lines);
    }
}

// Indices past the end of the five-member list must send no packet and open no page.
TEST(ClanActions, NothingPastTheEndOfTheList) {
    ActionsHarness h;
    h.clan.actions().promote(99);
    h.clan.actions().remove(5);
    h.clan.actions().webProfile(99, Ladder::FrozenThrone);
    EXPECT_TRUE(h.sent().empty());
    EXPECT_TRUE(h.desktop.opened.empty());
}

// The clan list uses the set realm. A channel name's own "@Azeroth" is cut off, and &, # and
// brackets are percent-encoded. The ladder picks the war3 or w3xp profile page.
TEST(ClanActions, WebProfilesAndTheChannelInvite) {
    ActionsHarness h;
    h.clan.actions().webProfile(h.indexOf("Chief"), Ladder::ReignOfChaos);
    h.clan.actions().channelWebProfile("Name@Azeroth", Ladder::FrozenThrone);
    h.clan.actions().channelWebProfile("A&B#[x]", Ladder::FrozenThrone);
    EXPECT_EQ(
        h.desktop.opened,
        (std::vector<std::string>{
            "http://ladder.quarvel.net/war3/ladder/war3-player-profile.aspx?Gateway=Azeroth&PlayerName=Chief",
            "http://ladder.quarvel.net/war3/ladder/w3xp-player-profile.aspx?Gateway=Azeroth&PlayerName=Name",
            "http://ladder.quarvel.net/war3/ladder/w3xp-player-profile.aspx?Gateway=Azeroth&PlayerName="
            "A%26B%23%5Bx%5D"}));

    // invite does not send a packet itself; it hands "/invite Ann" to the command parser as
    // console input from the bot's name.
    h.clan.actions().invite("Ann");
    EXPECT_EQ(h.commands.parsed, (std::vector<std::string>{"/invite Ann|QuarvelBot|console"}));
}

TEST(ClanActions, ProfileAddresses) {
    struct Case {
        const char* name;
        std::string host;
        std::string gateway;
        std::string player;
        std::optional<std::string> address;
    };
    const std::string path = "/war3/ladder/war3-player-profile.aspx?Gateway=";
    const Case cases[] = {
        {"https host with a trailing slash", "https://ladder.example/", "Northrend", "Bob",
         "https://ladder.example" + path + "Northrend&PlayerName=Bob"},
        {"realm and name escaped, 8-bit bytes too", "HTTP://l.example", "My Realm",
         "A b\xE9=", "HTTP://l.example" + path + "My%20Realm&PlayerName=A%20b%E9%3D"},
        {"another scheme", "file:///etc/passwd", "Azeroth", "Bob", std::nullopt},
        {"no scheme", "ladder.example", "Azeroth", "Bob", std::nullopt},
        {"scheme alone", "http://", "Azeroth", "Bob", std::nullopt},
        {"quote in the host", "http://a\"b", "Azeroth", "Bob", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profileAddress(c.host, Ladder::ReignOfChaos, c.gateway, c.player), c.address);
    }

    // A rejected ladder host from settings must open nothing and explain itself with an orange
    // line.
    ActionsHarness h;
    h.settings.LadderHost = "javascript:alert(1)";
    h.clan.actions().channelWebProfile("Bob", Ladder::ReignOfChaos);
    EXPECT_TRUE(h.desktop.opened.empty());
    EXPECT_EQ(
        h.said(),
        (std::vector<Line>{line(
            "Web profile not opened: the ladder host must be an http:// or https:// address.", Orange)}));
}

}  // namespace
