// Chat events fed as packets through the connection's parser: console segments, roster, view, queued
// lines and the calls into the other subsystems, for every event id.
#include <gtest/gtest.h>

#include "channel_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

// Every case sends the same line "hi there" and checks the console line for its sender. A plain
// user and the 0x12 case get a silver-bracketed yellow name. Flag 0x02 alone collapses the name
// into one white "<Bob>" segment. For "Sorc*Bob", only the part after the asterisk is shown,
// parsed and recorded.
TEST(Talk, ConsoleLineByFlagsAndTheAccountPartOfDiabloNames) {
    struct Case {
        const char* name;
        uint32_t flags;
        std::string user;
        Line line;
    };
    const Case cases[] = {
        {"user", 0, "Bob", {{"<", Silver}, {"Bob", Yellow}, {">", Silver}, {"hi there", White}}},
        {"operator and nothing else", 0x02, "Bob", {{"<Bob>", White}, {"hi there", White}}},
        {"operator with a plug looks like a user",
         0x12,
         "Bob",
         {{"<", Silver}, {"Bob", Yellow}, {">", Silver}, {"hi there", White}}},
        {"Diablo II character",
         0,
         "Sorc*Bob",
         {{"<", Silver}, {"Bob", Yellow}, {">", Silver}, {"hi there", White}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelHarness h;
        h.event(5, c.flags, 40, c.user, "hi there");
        EXPECT_EQ(h.shown().back(), c.line);
        // In all four cases the parser, last-seen and script calls happen exactly once. They use
        // the same short name, so the display rule is the only thing that differs.
        EXPECT_EQ(h.commands.parsed, std::vector<std::string>{"Bob: hi there"});
        EXPECT_EQ(h.lastSeen.touched, std::vector<std::string>{"Bob"});
        EXPECT_EQ(h.scripts.events, std::vector<std::string>{"Event_Usertalk"});
    }
}

// With IgnoreGuests set, a user named Guest still reaches the command parser. Neither the
// last-seen record nor the scripts hear of the line.
TEST(Talk, GuestsAreParsedButNotRecordedWhenIgnored) {
    ChannelHarness h;
    h.settings.IgnoreGuests = true;
    h.event(5, 0, 40, "Guest", "!help");
    EXPECT_EQ(h.commands.parsed, std::vector<std::string>{"Guest: !help"});
    EXPECT_TRUE(h.lastSeen.touched.empty());
    EXPECT_TRUE(h.scripts.events.empty());
}

// Only the front of the queue is checked, so other lines may follow. The whisper back to this
// sender carries priority 4 and must be first in line.
TEST(Talk, TheVersionQuestionIsAnsweredFirst) {
    ChannelHarness h;
    h.event(5, 0, 40, "Tamsel@Azeroth", "Mmm.");
    ASSERT_FALSE(h.queue.lines.empty());
    EXPECT_EQ(h.queue.lines.front(), (QueuedLine{"/w Tamsel@Azeroth v1.9.0 Quarvel (Tamsel Edition)", 4}));
}

// Emotes lose their surrounding spaces and are drawn as one bracketed segment: yellow for a plain
// user, white for the 0x02 sender. Neither emote reaches the command parser.
TEST(Emote, TrimmedOneSegmentNeverACommand) {
    ChannelHarness h;
    h.event(23, 0, 0, "Bob", "  waves  ");
    h.event(23, 0x02, 0, "Op", "nods");
    const auto lines = h.shown();
    EXPECT_TRUE(containsInOrder(lines, {{{"<Bob waves>", Yellow}}, {{"<Op nods>", White}}}));
    EXPECT_TRUE(h.commands.parsed.empty());
}

// In every case the whisper is shown as a yellow "<From name>" with silver text, and LastWhisperer
// is set, even for the bot's own name. Only parsing and forwarding vary with the case.
TEST(Whispers, ShownParsedForwardedAndRemembered) {
    struct Case {
        const char* name;
        std::string from;
        bool ignoreGuests;
        std::vector<std::string> parsed;
        std::vector<QueuedLine> queued;
    };
    const Case cases[] = {
        {"a user", "Bob", false, {"Bob: !ping"}, {{"/w Owner Bob: !ping", 1}}},
        {"the bot's own name is neither parsed nor forwarded", "QuarvelBot", false, {}, {}},
        {"a guest with guests ignored is parsed but not forwarded", "Bob", true, {"Bob: !ping"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelHarness h;
        h.settings.ForwardWhisper = "Owner";
        h.settings.IgnoreGuests = c.ignoreGuests;
        h.event(4, 0, 0, c.from, "!ping");
        EXPECT_EQ(h.shown().back(), (Line{{"<From " + c.from + ">", Yellow}, {"!ping", Silver}}));
        EXPECT_EQ(h.state.LastWhisperer, c.from);
        EXPECT_EQ(h.commands.parsed, c.parsed);
        // A forward goes to ForwardWhisper as "/w Owner sender: text" at priority 1. No forward
        // happens at all for the bot's own name or for an ignored guest.
        EXPECT_EQ(h.queue.lines, c.queued);
    }
}

TEST(Whispers, TheChannelPasswordIsNeverShownOrForwarded) {
    ChannelHarness h;
    h.settings.ForwardWhisper = "Owner";
    // The text sent here is what the harness treats as the channel password. Both the screen and
    // the forwarded whisper replace it with eight asterisks.
    h.event(4, 0, 0, "Bob", "tulip");
    EXPECT_EQ(h.shown().back(), (Line{{"<From Bob>", Yellow}, {"********", Silver}}));
    EXPECT_EQ(h.queue.lines, (std::vector<QueuedLine>{{"/w Owner Bob: ********", 1}}));
    EXPECT_EQ(h.commands.parsed, std::vector<std::string>{"Bob: tulip"});  // the parser still sees it
    // The whole log is searched for the raw text, so a single leaked copy anywhere fails the test.
    EXPECT_EQ(h.log().find("tulip"), std::string::npos);
}

TEST(Names, ACharacterPartAloneNamesNobody) {
    ChannelHarness h;
    // "Char*" has nothing after the asterisk, so the account part is empty. For each of the three
    // event ids, neither the roster nor its view gains a row.
    for (uint32_t id : {1u, 2u, 9u}) h.event(id, 0, 0, "Char*", "RATS 0 0 0 0 0 0 0 0 RATS");
    EXPECT_TRUE(h.rosterNames().empty());
    EXPECT_TRUE(h.sink.rows.empty());
}

TEST(Whispers, SentInfoBroadcastAndErrorLines) {
    ChannelHarness h;
    h.event(10, 0, 0, "Bob", "hello");
    h.event(18, 0, 0, "", "Bob was banned by QuarvelBot.");
    h.event(6, 0, 0, "Warden", "Announcement from Warden: restart at noon");
    h.event(19, 0, 0, "", "Your message quota has been exceeded!");
    // These are four different lines. A sent whisper is green with "<To name>". Server info is
    // cyan. A broadcast is cyan with a "Broadcast: " prefix. An error is orange.
    EXPECT_TRUE(containsInOrder(h.shown(), {{{"<To Bob>", Green}, {"hello", Silver}},
                                            {{"Bob was banned by QuarvelBot.", Cyan}},
                                            {{"Broadcast: Announcement from Warden: restart at noon", Cyan}},
                                            {{"Your message quota has been exceeded!", Orange}}}));
    // Only the error line is also handed to the queue's error list. The broadcast raises no script
    // event, so three names are expected for four lines.
    EXPECT_EQ(h.queue.errors, std::vector<std::string>{"Your message quota has been exceeded!"});
    EXPECT_EQ(h.scripts.events,
              (std::vector<std::string>{"Event_WhisperToUser", "Event_ServerInfo", "Event_ServerError"}));
}

TEST(Joins, RosterViewJoinLineGreetAndMail) {
    ChannelHarness h;
    // ^U, ^P and ^C are filled from the joining user, the 120 in the event, and the harness
    // channel "Op QuarvelBot".
    h.settings.GreetMsg = "Welcome ^U (^P ms) to ^C!";
    h.mail.unread = 2;
    h.event(2, 0x10, 120, "Bob", "RATS 0 0 0 0 0 0 0 0 RATS");
    EXPECT_EQ(h.rosterNames(), std::vector<std::string>{"Bob"});
    ASSERT_EQ(h.sink.rows.size(), 1u);
    EXPECT_EQ(h.sink.rows[0].text, "Bob");
    const auto lines = h.shown();
    ASSERT_FALSE(lines.empty());
    const Line& join = lines.back();
    ASSERT_EQ(join.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(join[0], (Seg{">> ", Red}));
    EXPECT_EQ(join[1], (Seg{"Bob", Silver}));
    EXPECT_EQ(join[2], (Seg{" (120ms)", Silver}));
    EXPECT_EQ(join[3].color, Red);
    // Only the plug phrase is looked for in the last segment, because the rest of its text is not
    // fixed by this test.
    EXPECT_NE(join[3].text.find("[UDP Plug] has joined the channel. "), std::string::npos);
    // The greeting is queued first and the mail notice second, both at priority 1. The notice
    // quotes the unread count between asterisks.
    EXPECT_EQ(h.queue.lines,
              (std::vector<QueuedLine>{{"Welcome Bob (120 ms) to Op QuarvelBot!", 1},
                                       {"/w Bob You have *2* new messages.  Type !inbox to read.", 1}}));
    // The mailbox is asked with the lower-cased name, while the last-seen record keeps the name as
    // it arrived.
    EXPECT_EQ(h.mail.asked, std::vector<std::string>{"bob"});
    EXPECT_EQ(h.lastSeen.touched, std::vector<std::string>{"Bob"});
}

// In every case the join line is still drawn, yet neither the greeting nor the mail notice is
// queued. Only in the command-mode-0 case does the last-seen record still get touched.
TEST(Joins, WhatStopsAfterTheJoinLine) {
    struct Case {
        const char* name;
        std::function<void(ChannelHarness&)> setUp;
        bool lastSeen;
    };
    const Case cases[] = {
        {"a guest with guests ignored", [](ChannelHarness& h) { h.settings.IgnoreGuests = true; }, false},
        {"command mode 0", [](ChannelHarness& h) { h.settings.CommandMode = 0; }, true},
        {"a script closes the join", [](ChannelHarness& h) { h.scripts.closeJoins = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelHarness h;
        h.settings.GreetMsg = "hi ^U";
        h.mail.unread = 1;
        c.setUp(h);
        h.event(2, 0, 10, "Bob", "RATS 0 0 0 0 0 0 0 0 RATS");
        EXPECT_TRUE(containsInOrder(
            h.shown(),
            {{{">> ", Red}, {"Bob", Silver}, {" (10ms)", Silver}, {h.shown().back().back().text, Red}}}));
        EXPECT_TRUE(h.queue.lines.empty());
        EXPECT_EQ(h.lastSeen.touched.size(), c.lastSeen ? 1u : 0u);
    }
}

TEST(Leaves, RosterViewPurgeAndLine) {
    ChannelHarness h;
    h.event(2, 0, 10, "Bob", "RATS 0 0 0 0 0 0 0 0 RATS");
    // The leave must undo the earlier join in both the roster and its view. It also asks the queue
    // to purge lines aimed at that name.
    h.event(3, 0, 0, "Bob", "");
    EXPECT_TRUE(h.rosterNames().empty());
    EXPECT_TRUE(h.sink.rows.empty());
    EXPECT_EQ(h.queue.purged, std::vector<std::string>{"Bob"});
    EXPECT_EQ(h.shown().back(), (Line{{">> ", Red}, {"Bob", Silver}, {" has left the channel. ", Red}}));
    EXPECT_EQ(h.scripts.events.back(), "Event_UserLeaves");
}

TEST(ChannelEntered, ResetsTheRosterAndOnTheFirstChannelSetsTheCaption) {
    ChannelHarness h;
    // The bot joins with flag 0x02, which gives it HaveOps, so the test can later show that
    // entering a channel clears ops.
    h.event(1, 0x02, 0, "QuarvelBot", "RATS 0 0 0 0 0 0 0 0 RATS");
    ASSERT_TRUE(h.chat.HaveOps);
    h.chat.JustLoggedOn = true;  // as after a logon
    // Setting JustLoggedOn and advancing the clock by 2500 ms makes this the first channel after a
    // logon. That is the case where a connection-time line and a credit-tick reset are expected.
    h.clock.advance(2500);
    h.event(7, 0, 0, "", "Public Chat 1");
    EXPECT_TRUE(h.rosterNames().empty());
    EXPECT_TRUE(h.sink.rows.empty());
    EXPECT_FALSE(h.chat.HaveOps);
    EXPECT_EQ(h.chat.CurrentChannel, "Public Chat 1");
    EXPECT_EQ(h.sink.heading, "Public Chat 1");
    EXPECT_EQ(h.desktop.titles.back(), "Quarvel (Connected) - [RATS]QuarvelBot@ useast");
    const auto lines = h.shown();
    EXPECT_TRUE(containsInOrder(lines, {{{">>Joined Channel: Public Chat 1", Red}}}));
    ASSERT_FALSE(lines.empty());
    // The connection-time line must be the last one shown, as a single white segment; only its
    // prefix is checked. The earlier "Joined Channel" line is red.
    EXPECT_EQ(lines.back().size(), 1u);
    EXPECT_EQ(lines.back()[0].color, White);
    EXPECT_EQ(lines.back()[0].text.rfind("Total connection time: ", 0), 0u);
    EXPECT_EQ(h.queue.creditTickResets, 1);
    EXPECT_FALSE(h.chat.JustLoggedOn);
    // The product comes from the earlier event text "RATS 0 0 ...". It is kept after the roster is
    // reset.
    EXPECT_EQ(h.state.Product, "RATS");
}

TEST(EnterChat, RealmNamesAndTheFirstLinesWait) {
    struct Case {
        const char* server;
        const char* realm;
        const char* war3;
    };
    const Case cases[] = {{"useast.battle.net", "useast", "Azeroth"},
                          {"63.241.83.7", "uswest", "Lordaeron"},
                          {"Europe.battle.net", "europe", "Northrend"},
                          {"asia.battle.net", "asia", "Kalimdor"},
                          {"127.0.0.1", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        ChannelHarness h;
        h.config.server = c.server;
        h.connection.Connect();
        h.bnet.injectConnected();
        // The queue is replaced after connecting, so only what the chat-entry packet itself
        // charges is measured. That charge must be exactly 300.
        h.queue = RecordingQueue{};
        // A 0x0A packet made of three null-terminated strings: the bot name, the product and the
        // bot name again.
        h.bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("RATS") + nt("QuarvelBot")));
        EXPECT_EQ(h.chat.RealmName, c.realm);
        EXPECT_EQ(h.chat.War3RealmName, c.war3);
        EXPECT_EQ(h.queue.credit, 300);
    }
}

TEST(FlagsUpdate, OpsLineTwiceOwnServerOperatorFlagAndStoredFlags) {
    ChannelHarness h;
    h.event(1, 0x02, 0, "Bob", "RATS 0 0 0 0 0 0 0 0 RATS");
    h.event(9, 0x02, 0, "Bob", "");
    h.event(9, 0x02, 0, "Bob", "");
    const Line ops{{">>", Cyan}, {"Bob", Yellow}, {" has acquired ops.", Cyan}};
    // Two identical updates for a user who already holds ops each print the ops line. Nothing
    // suppresses the repeat.
    EXPECT_TRUE(containsInOrder(h.shown(), {ops, ops}));
    h.event(9, 0, 0, "Bob", "");  // lost ops: the roster takes the flags as they came
    EXPECT_EQ(h.roster.users().front().Flags, 0u);
    EXPECT_FALSE(h.chat.HaveOps);
    h.event(9, 0x08, 0, "QuarvelBot", "");  // the open servers' operator flag
    EXPECT_TRUE(h.chat.HaveOps);
}

// The heir is registered with access 50 and flag D, and is already in the channel when the bot
// gains ops. Because the bot is then the only operator, it designates the heir, whispers the heir,
// and rejoins, in that order and with those priorities.
TEST(Heir, DesignatedWhenTheBotGetsOpsAndHandedOverInItsOwnChannel) {
    ChannelHarness h;
    ASSERT_TRUE(h.users.SetUser("Heir", 50, "D", ""));
    h.event(1, 0, 0, "Heir", "RATS 0 0 0 0 0 0 0 0 RATS");
    h.event(1, 0x02, 0, "QuarvelBot", "RATS 0 0 0 0 0 0 0 0 RATS");
    EXPECT_EQ(h.state.DesignatedHeir, "Heir");
    EXPECT_EQ(h.queue.lines,
              (std::vector<QueuedLine>{
                  {"/designate Heir", 2}, {"/w Heir You have been designated (Flag D)", 1}, {"/rejoin", 2}}));
    // Scripts are told the bot's own flags, 0x02 here.
    EXPECT_EQ(h.scripts.botFlags, 0x02u);
    h.queue.lines.clear();
    // When the heir leaves, the designation is cleared. Nothing is queued because no other present
    // user qualifies.
    h.event(3, 0, 0, "Heir", "");  // the heir leaves: nobody else fits
    EXPECT_EQ(h.state.DesignatedHeir, "");
    EXPECT_TRUE(h.queue.lines.empty());
}

// Designation on join happens as soon as a flag-D user with access above 0 enters and the bot
// holds ops.
TEST(Heir, AJoiningUserWithFlagDIsDesignatedBeforeTheRestOfTheScreening) {
    ChannelHarness h;
    ASSERT_TRUE(h.users.SetUser("Heir", 50, "D", ""));
    ASSERT_TRUE(h.users.SetUser("Guest", 0, "D", ""));
    h.event(1, 0x02, 0, "QuarvelBot", "RATS 0 0 0 0 0 0 0 0 RATS");
    h.event(2, 0, 0, "Guest", "RATS 0 0 0 0 0 0 0 0 RATS");  // access 0: never the heir
    EXPECT_EQ(h.state.DesignatedHeir, "");
    h.event(2, 0, 0, "Heir", "RATS 0 0 0 0 0 0 0 0 RATS");
    EXPECT_EQ(h.state.DesignatedHeir, "Heir");
    // The bot is the only operator of its own channel: it hands the channel over at once.
    EXPECT_EQ(h.queue.lines,
              (std::vector<QueuedLine>{
                  {"/designate Heir", 2}, {"/w Heir You have been designated (Flag D)", 1}, {"/rejoin", 2}}));
}

TEST(Heir, OnlyWithOpsAndNeverTwice) {
    ChannelHarness h;
    // DesignateHeir refuses without HaveOps. It succeeds once and then refuses any second name
    // while a designation stands.
    EXPECT_FALSE(h.dispatcher.DesignateHeir("Bob"));  // no ops
    h.chat.HaveOps = true;
    EXPECT_TRUE(h.dispatcher.DesignateHeir("Bob"));
    EXPECT_FALSE(h.dispatcher.DesignateHeir("Other"));
    // HaveOps alone does not make the bot sole op of its channel. The check looks at the roster,
    // which is empty here.
    EXPECT_FALSE(h.dispatcher.IsSoleOpOfOwnChannel());  // nobody in the roster carries ops
}

TEST(Sessions, EventsOfAnEndedSessionAreDropped) {
    ChannelHarness h;
    const uint32_t old = h.connection.session();
    // Connect starts a new session, so the id saved above no longer matches the connection.
    h.connection.Connect();
    ChatEvent late;
    late.session = old;
    late.id = 5;
    late.name = late.fullName = "Bob";
    late.text = "still here?";
    // An event stamped with the old session must be dropped before parsing or display.
    h.dispatcher.onChatEvent(late);
    EXPECT_TRUE(h.commands.parsed.empty());
    EXPECT_FALSE(containsInOrder(h.shown(),
                                 {{{"<", Silver}, {"Bob", Yellow}, {">", Silver}, {"still here?", White}}}));
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

// Flood checks that record what they were asked and filter the user who joined last.
struct FilteringModeration : NoModerationYet {
    // Reports only the stored lastJoiner as flooding, so the test chooses who is filtered by
    // setting that field.
    bool floodFiltered(const std::string& name) const override { return name == lastJoiner; }
    // Each check appends "kind name", so the test can assert both which checks ran and their
    // order.
    void FastTalkCheck(const std::string& name) override { checks.push_back("fast " + name); }
    void RepeatCheck(const std::string& name, const std::string&) override {
        checks.push_back("repeat " + name);
    }
    void SpamCheck(const std::string& name) override { checks.push_back("spam " + name); }
    std::string lastJoiner;
    std::vector<std::string> checks;
};

TEST(FloodFilter, TheLastJoinerIsCheckedButNeitherShownNorParsed) {
    ChannelHarness h;
    FilteringModeration flood;
    // A dispatcher is built with the recording flood double in place of the harness moderation.
    // Every other part is shared with the harness, and the final argument is the version string.
    ChatDispatcher dispatcher{{h.console,    h.clock,    h.desktop,    h.settings, h.chat,    h.state,
                               h.connection, h.roster,   h.rosterView, h.queue,    h.greeter, h.users,
                               flood,        h.password, h.commands,   h.lastSeen, h.mail,    h.scripts,
                               h.game,       h.clan,     "v1.9.0"}};
    flood.lastJoiner = "Bot1";
    // The current line count is taken so that any addition, even one, shows up.
    const size_t linesBefore = h.view.lines.size();
    ChatEvent talk;
    talk.session = h.connection.session();
    talk.id = 5;
    talk.name = talk.fullName = "Bot1";
    talk.text = "spam spam";
    dispatcher.onChatEvent(talk);
    // The same event is resent with id 23 so the emote path is filtered too. Both paths run fast,
    // repeat and spam checks in that order before dropping the line.
    talk.id = 23;
    dispatcher.onChatEvent(talk);
    EXPECT_EQ(flood.checks, (std::vector<std::string>{"fast Bot1", "repeat Bot1", "spam Bot1", "fast Bot1",
                                                      "repeat Bot1", "spam Bot1"}));
    EXPECT_EQ(h.view.lines.size(), linesBefore);
    EXPECT_TRUE(h.commands.parsed.empty());
    EXPECT_TRUE(h.lastSeen.touched.empty());
}

}  // namespace
}  // namespace quarvel::test
