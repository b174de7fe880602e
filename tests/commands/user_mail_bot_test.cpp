// The user and mail commands inside the whole bot: a channel line or whisper comes in as a chat event
// packet, the answer leaves as a chat packet at the queue's pace, and every word and alias is refused one
// level below its threshold and answered at it.
#include <gtest/gtest.h>

#include "commands_bot_harness.h"
#include "users/mail_file.h"

namespace quarvel::test {
namespace {

// Access values run in pairs one apart at each threshold used below: 100, 90/89, 80/79, 70/69,
// 60/59 and 20/19. That gives a speaker at each threshold and one just below. Eleven records in
// all; only Nineteen has a rank.
constexpr const char* kUsers =
    "\"Owner\",100,\"\",\"\"\r\n\"Ninety\",90,\"\",\"\"\r\n\"Eightynine\",89,\"\",\"\"\r\n"
    "\"Eighty\",80,\"\",\"\"\r\n\"Seventynine\",79,\"\",\"\"\r\n\"Seventy\",70,\"\",\"\"\r\n"
    "\"Sixtynine\",69,\"\",\"\"\r\n\"Sixty\",60,\"\",\"\"\r\n\"Fiftynine\",59,\"\",\"\"\r\n"
    "\"Twenty\",20,\"\",\"\"\r\n\"Nineteen\",19,\"\",\"Peon\"\r\n";

// One read and one unread message for Stranger, who is not in users.txt.
std::string strangersMail() {
    // The recipient is written as "stranger" while the speaker is "Stranger", yet the inbox cases
    // find the mail.
    std::string read = encodeMailRecord("stranger", "Friend", "12-10 09:00:00 ", "old news");
    // Overwriting the two bytes at kMailReadOffset makes this record the read one. The second
    // record stays unread, as the inbox and clear answers show.
    read.replace(kMailReadOffset, 2, "\xFF\xFF");
    return encodeMailHeader(3) + read + encodeMailRecord("stranger", "Friend", "12-10 09:30:00 ", "hi");
}

struct ChannelBot {
    BotHarness h;

    explicit ChannelBot(std::string_view options = "") {
        // Mail and ranks are on disk before log-on. ranks.txt is used only when RanksFile is
        // turned on.
        h.dir.write("mail.dat", strangersMail());
        h.dir.write("ranks.txt", "{Grunt|40|C|False|}\r\n{Peon|20||False|}\r\n");
        logOnToChat(h, options, kUsers);
        h.bnet.injectData(chatEvent(7, "QuarvelBot", "Home"));
        // A minute of clock is passed and the sent packets are dropped, so the first talk() sees
        // only its own answer.
        h.clock.advance(60000);
        h.bnet.clearSent();
    }
    // What the bot sends in the half minute after `speaker` says `line` in the channel.
    std::vector<std::string> talk(std::string_view speaker, std::string_view line) {
        h.bnet.injectData(chatEvent(5, speaker, line));
        return sentSoon();
    }
    std::vector<std::string> whisper(std::string_view speaker, std::string_view line) {
        h.bnet.injectData(chatEvent(4, speaker, line));
        return sentSoon();
    }
    std::vector<std::string> sentSoon() {
        // Thirty virtual seconds let the paced queue release its lines. Clearing afterwards keeps
        // each call's lines apart.
        h.clock.advance(30000);
        std::vector<std::string> lines = sentChatLines(h);
        h.bnet.clearSent();
        return lines;
    }
};

struct WordCase {
    const char* line;
    // An empty answer is expected from this speaker.
    const char* below;  // a speaker one level below the threshold; nullptr when anyone may
    const char* at;     // a speaker at the threshold
    std::vector<std::string> answer;
};

// GoogleTest prints a parameter through PrintTo, so a failing case shows its command line.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.line; }

class UserAndMailWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(UserAndMailWords, RefusedBelowTheThresholdAndAnsweredAtIt) {
    const WordCase& c = GetParam();
    // A new bot per case. The refused attempt comes first, so an answer that still changes
    // something (such as "removed") shows the refusal changed nothing.
    ChannelBot b;
    if (c.below) EXPECT_EQ(b.talk(c.below, c.line), std::vector<std::string>{}) << c.below;
    EXPECT_EQ(b.talk(c.at, c.line), c.answer);
}

// Only the unread message is listed; its stored time "12-10 09:30:00 " appears in brackets without
// the trailing blank.
const std::vector<std::string> kStrangersInbox = {"/w Stranger You have 1 new(unread) messages.",
                                                  "/w Stranger From: Friend Time: [12-10 09:30:00] hi"};

// Thresholds: 60 for add, remove, setrank, promote and demote; 80 for setflag; 20 for mail; 90 for
// mailall; 70 for accessmail. inbox and clear have none, even for a name missing from users.txt.
// Answers to mail, inbox and clear are whispered.
INSTANTIATE_TEST_SUITE_P(
    EveryWord, UserAndMailWords,
    ::testing::Values(
        WordCase{"!add newbie 1 Fresh",
                 "Fiftynine",
                 "Sixty",
                 {"[newbie] added to bot with Access: 1, and Rank: Fresh"}},
        WordCase{"!set newbie 1", "Fiftynine", "Sixty", {"[newbie] added to bot with Access: 1"}},
        WordCase{"!rem Nineteen", "Fiftynine", "Sixty", {"User [Nineteen] removed"}},
        WordCase{"!del Nineteen", "Fiftynine", "Sixty", {"User [Nineteen] removed"}},
        WordCase{"!remove Nineteen", "Fiftynine", "Sixty", {"User [Nineteen] removed"}},
        WordCase{"!delete Nineteen", "Fiftynine", "Sixty", {"User [Nineteen] removed"}},
        WordCase{"!setrank Nineteen Grunt",
                 "Fiftynine",
                 "Sixty",
                 {"User [Nineteen] changed from: Peon to: Grunt"}},
        WordCase{"!setflag Nineteen d", "Seventynine", "Eighty", {"User [Nineteen] changed from:  to: D"}},
        WordCase{"!setflags Nineteen d", "Seventynine", "Eighty", {"User [Nineteen] changed from:  to: D"}},
        WordCase{"!promote Nineteen", "Fiftynine", "Sixty", {"Ranks system not activated."}},
        WordCase{"!demote Nineteen", "Fiftynine", "Sixty", {"Ranks system not activated"}},
        WordCase{"!mail Owner see you", "Nineteen", "Twenty", {"/w Twenty BotMail sent to Owner"}},
        WordCase{"!inbox", nullptr, "Stranger", kStrangersInbox},
        WordCase{"!clear", nullptr, "Stranger", {"/w Stranger Cleared *1* read messages."}},
        WordCase{"!clearmsgs", nullptr, "Stranger", {"/w Stranger Cleared *1* read messages."}},
        WordCase{"!mailall hello", "Eightynine", "Ninety", {"BotMail sent to all users."}},
        WordCase{
            "!accessmail 50 hello", "Sixtynine", "Seventy", {"BotMail sent to all users with 50+ access"}}));

TEST(UserCommandsOnTheBot, TheCommandLevelFollowsTheSetting) {
    // The setting raises the 60-level commands to 70. setflag (80) still refuses Seventy, hence
    // the empty answer below.
    ChannelBot b("AccessCommandLevel=70\r\n");
    for (const char* line :
         {"!add newbie 1", "!rem Nineteen", "!setrank Nineteen Grunt", "!setflag Nineteen d"})
        EXPECT_EQ(b.talk("Sixtynine", line), std::vector<std::string>{}) << line;
    EXPECT_EQ(b.talk("Seventy", "!setrank Nineteen Grunt"),
              std::vector<std::string>{"User [Nineteen] changed from: Peon to: Grunt"});
    EXPECT_EQ(b.talk("Seventy", "!setflag Nineteen d"), std::vector<std::string>{});
}

TEST(UserCommandsOnTheBot, AWhisperedAddReachesUsersTxtAndIsWhisperedBackWhenAsked) {
    ChannelBot b("WhisperCmds=True\r\n");
    // The whisper is answered by whisper, and the six-word cut drops "Extra" from the rank.
    EXPECT_EQ(
        b.whisper("Sixty", "!add bob 50 Clan Grunt Leader Extra"),
        std::vector<std::string>{"/w Sixty [bob] added to bot with Access: 50, and Rank: Clan Grunt Leader"});
    EXPECT_NE(b.h.dir.read("users.txt").value_or("").find("\"bob\",50,\"\",\"Clan Grunt Leader\"\r\n"),
              std::string::npos);
    // Eleven records plus bob make 12.
    EXPECT_TRUE(containsInOrder(b.h.shown(), {{{"Users file saved (12 users)", colors::Silver}}}));
}

TEST(UserCommandsOnTheBot, WithTheRanksFileAPromotionBringsTheNextRanksAccess) {
    ChannelBot b("RanksFile=True\r\n");
    // With RanksFile on, Nineteen moves from Peon to Grunt, the table's next rank up.
    EXPECT_EQ(b.talk("Sixty", "!promote Nineteen"),
              std::vector<std::string>{"[Nineteen] added to bot with Access: 40, and Rank: Grunt"});
    // The table's flag C for Grunt reaches users.txt with the new access.
    EXPECT_NE(b.h.dir.read("users.txt").value_or("").find("\"Nineteen\",40,\"C\",\"Grunt\"\r\n"),
              std::string::npos);
}

TEST(MailCommandsOnTheBot, AMailSaidInTheChannelReachesTheRecipientsInboxByWhisper) {
    ChannelBot b;
    // The channel answer to !mail goes back to the sender as a whisper.
    EXPECT_EQ(b.talk("Twenty", "!mail Nineteen hello there"),
              std::vector<std::string>{"/w Twenty BotMail sent to Nineteen"});
    EXPECT_EQ(b.whisper("Nineteen", "!inbox"),
              (std::vector<std::string>{"/w Nineteen You have 1 new(unread) messages.",
                                        "/w Nineteen From: Twenty Time: [12-11 14:04:22] hello there"}));
    // With nothing left unread or read, a second clear from an access below 20 says nothing.
    EXPECT_EQ(b.talk("Nineteen", "!clear"),
              std::vector<std::string>{"/w Nineteen Cleared *1* read messages."});
    EXPECT_EQ(b.talk("Nineteen", "!clear"), std::vector<std::string>{});
    // With nothing left in the box, inbox also sends nothing.
    EXPECT_EQ(b.talk("Nineteen", "!inbox"), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarvel::test
