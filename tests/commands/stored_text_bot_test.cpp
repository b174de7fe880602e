// Words users store through commands are said again later; through the whole bot, none of them may ever
// reach the server as a command of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include "../clan/clan_harness.h"
#include "commands_bot_harness.h"

namespace quarvel::test {
namespace {

// The rank table in ranks.txt has one entry per line, in braces with '|' between the fields. The
// last entry's name starts with "/ban Owner", so a stored rank name is itself text that could
// begin a command line. NoAnswerLineBeginsWithASlash counts these five entries.
constexpr const char* kRanksFile =
    "{Chieftan|100|D|True|}\r\n{Shaman|80||True|}\r\n{Grunt|40||False|}\r\n{Peon|20||False|}\r\n"
    "{/ban Owner|10||False|}\r\n";
// This is the shared tail of every control-character refusal. It is matched as a substring, so a
// refusal such as "The name " or "The tagban " followed by this text also matches.
constexpr const char* kControlRefusal = "cannot contain line breaks or control characters.";

// An operator bot in "Home" with the trigger "!"; each user's name says his access, Owner has 100 and
// Victim 10; Victim is on the safelist.
struct StoredTextBot : ChannelBot {
    // The two extras are joined into one settings text, so settingsExtra can open a new section
    // such as "[GreetIdle]". `victim` replaces Victim's default users.txt record (access 10, empty
    // flags and rank). The safelist and rank files are written before `enter` so they are on disk
    // when it runs.
    explicit StoredTextBot(std::string_view optionsExtra = "", std::string_view settingsExtra = "",
                           std::string_view victim = "\"Victim\",10,\"\",\"\"\r\n") {
        h.dir.write("safelist.txt", "Victim\r\n");
        h.dir.write("ranks.txt", kRanksFile);
        enter(std::string(optionsExtra) + std::string(settingsExtra),
              "\"Twenty\",20,\"\",\"\"\r\n\"Sixty\",60,\"\",\"\"\r\n\"Seventy\",70,\"\",\"\"\r\n"
              "\"Eighty\",80,\"\",\"\"\r\n\"Owner\",100,\"\",\"\"\r\n" +
                  std::string(victim));
    }
    // Victim's record as users.txt holds it.
    [[nodiscard]] std::string victim() const {
        // A missing users.txt reads as "", so victim() then returns "".
        const std::string file = h.dir.read("users.txt").value_or("");
        const size_t at = file.find("\"Victim\"");
        // The cut stops before '\n' but keeps the '\r'. That is why the tests expect records
        // ending in "\r". If no '\n' follows, `npos - at` is huge and substr takes the rest of the
        // file.
        return at == std::string::npos ? std::string() : file.substr(at, file.find('\n', at) - at);
    }
};

// No line the bot sent is a server command other than a whisper.
void expectNoCommand(const std::vector<std::string>& lines) {
    // A slash is allowed only as the "/w " that starts a whisper answer; any other leading slash
    // fails, and the offending line is printed.
    for (const std::string& l : lines) EXPECT_TRUE(!l.starts_with('/') || l.starts_with("/w ")) << l;
}

// Plain substring search over every line, so the text may sit anywhere inside a line.
bool anyHolds(const std::vector<std::string>& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Each case tries to store a CR, LF or CR LF followed by "/ban Owner" through a command, then asks
// a question whose answer would repeat the stored field. With RanksFile on, setrank with the
// unknown rank "x" is refused for access rather than for the line break.
TEST(StoredText, ARankWithALineBreakIsRefusedAndNeverBecomesACommand) {
    struct Case {
        const char* name;
        const char* options;
        const char* storer;
        const char* store;
        const char* refusal;
        const char* asker;
        const char* question;
    };
    const Case cases[] = {
        {"add, whois", "", "Sixty", "!add Victim 10 x\r\n/ban Owner", kControlRefusal, "Twenty",
         "!whois Victim"},
        {"add, whois pattern", "", "Sixty", "!add Victim 10 x\r\n/ban Owner", kControlRefusal, "Twenty",
         "!whois vic*"},
        {"add, echoed whois", "WhisperCmds=True\r\n", "Sixty", "!add Victim 10 x\r\n/ban Owner",
         kControlRefusal, "Twenty", "//whois Victim"},
        {"setrank, whoami", "", "Eighty", "!setrank Victim x\r\n/ban Owner", kControlRefusal, "Victim",
         "!whoami"},
        {"setrank with ranks, whoami", "RanksFile=True\r\n", "Eighty", "!setrank Victim x\r\n/ban Owner",
         "You cannot set access higher than yours", "Victim", "!whoami"},
        {"add with ranks, whoami", "RanksFile=True\r\n", "Sixty", "!add Twenty 10 x\r\n/ban Owner",
         kControlRefusal, "Twenty", "!whoami"},
        {"flags, whois", "", "Eighty", "!setflag Victim A\n/ban", kControlRefusal, "Twenty", "!whois Victim"},
    };
    // A new bot per case, so a value stored in one case cannot show up in a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredTextBot b(c.options);
        b.say(c.storer, c.store);
        // The refusal is taken before the question is asked, so it is not mixed into the
        // question's lines.
        const auto answer = b.takeLines();
        EXPECT_TRUE(anyHolds(answer, c.refusal));
        b.say(c.asker, c.question);
        auto lines = b.takeLines();
        // Without this check, an empty answer would pass expectNoCommand without testing anything.
        EXPECT_FALSE(lines.empty());
        // The refusal lines are checked too, because echoing the refused text back must not send a
        // command either.
        lines.insert(lines.end(), answer.begin(), answer.end());
        expectNoCommand(lines);
        // "/ban" is also rejected in the middle of a line, because it would only appear there if
        // the refused text had been stored.
        EXPECT_FALSE(anyHolds(lines, "/ban")) << "stored although refused";
    }
}

// A quoted field of users.txt may hold a line break, and the file loads as it is; in an answer the break
// becomes a blank within the answer line.
TEST(StoredText, ALineBreakInsideAStoredFieldStaysInsideItsAnswerLine) {
    // The rank field of Victim's record is quoted and holds "x", CR LF, "/ban Owner", placed in
    // users.txt directly rather than through a command.
    StoredTextBot b("", "", "\"Victim\",10,\"\",\"x\r\n/ban Owner\"\r\n");
    b.say("Twenty", "!whois Victim");
    const auto lines = b.takeLines();
    ASSERT_EQ(lines.size(), 1u);
    // The CR and the LF show as the two blanks after "x", so "/ban Owner" stays in the middle of
    // the one answer line.
    EXPECT_EQ(lines.front(), "[Victim] Access: 10 | Rank: x  /ban Owner");
}

// Answer lines starting with stored words (here the rank list's second line) lose their slashes.
TEST(StoredText, NoAnswerLineBeginsWithASlash) {
    // With RanksFile on, the table is kRanksFile, whose fifth rank is named "/ban Owner".
    StoredTextBot b("RanksFile=True\r\n");
    b.say("Sixty", "!ranks");
    const auto lines = b.takeLines();
    ASSERT_EQ(lines.size(), 2u);
    // The second line begins with the fifth rank, and its leading slash is dropped: "/ban
    // Owner/10" becomes "ban Owner/10". "(5 ranks)" counts the table's entries.
    EXPECT_EQ(lines[1], "ban Owner/10 (5 ranks)");
    expectNoCommand(lines);
}

TEST(StoredText, GreetAndIdleTemplatesWithLineBreaksAreRefused) {
    // The cases cover LF, CR and CR LF before "/ban", plus a 0x01 control byte with no line break
    // at all.
    for (const char* request : {"!setgreet \n/ban Owner", "!setgreet \r/ban Owner", "!setidle \r\n/ban Owner",
                                "!setgreet \x01/ban"}) {
        SCOPED_TRACE(request);
        StoredTextBot b("", "[GreetIdle]\r\nGreetOn=True\r\nGreetMsg=hello\r\n");
        b.say("Seventy", request);
        EXPECT_TRUE(anyHolds(b.takeLines(), kControlRefusal));
        // A refusal leaves the in-memory greet template at the "hello" from settings.ini.
        EXPECT_EQ(b.h.bot.settings().GreetMsg, "hello");
        // The file on disk is checked too, since whatever reached settings.ini would come back on
        // the next load.
        EXPECT_EQ(b.h.dir.read("settings.ini")->find("/ban"), std::string::npos);
    }
}

// No GreetMsg is preset here. The reload reads settings back from disk, so a template kept only on
// disk would surface when Owner joins.
TEST(StoredText, AGreetTemplateWithALineFeedBansNobodyAfterARestart) {
    StoredTextBot b("", "[GreetIdle]\r\nGreetOn=True\r\n");
    b.say("Seventy", "!setgreet \n/ban Owner");
    (void)b.takeLines();
    // Reload output is discarded so that only what the join causes is checked.
    b.h.bot.mnuReloadAll();
    (void)b.takeLines();
    b.join("Owner");
    const auto lines = b.takeLines();
    EXPECT_FALSE(anyHolds(lines, "/ban"));
}

TEST(StoredText, ARefusedListEntryIsNotReportedAsAdded) {
    StoredTextBot b;
    // Each request carries a CR or LF, and each is refused under its own list name, as the next
    // two checks show.
    b.say("Seventy", "!shitlist bad\rname");
    b.say("Seventy", "!tagban [x\n/ban]*");
    const auto lines = b.takeLines();
    EXPECT_TRUE(anyHolds(lines, "The name " + std::string(kControlRefusal)));
    EXPECT_TRUE(anyHolds(lines, "The tagban " + std::string(kControlRefusal)));
    // No "added" anywhere, so a refusal is never followed by a success message.
    EXPECT_FALSE(anyHolds(lines, "added"));
    EXPECT_FALSE(anyHolds(lines, "/ban"));
}

TEST(StoredText, RankChangesRespectTheSafelistAndTheRankTable) {
    StoredTextBot b("RanksFile=True\r\n");
    // Victim (10) is below Sixty (60) but on the safelist, so the add is refused and the record is
    // byte for byte unchanged.
    b.say("Sixty", "!add Victim 5");
    EXPECT_TRUE(anyHolds(b.takeLines(), "That user has higher access or is safelisted"));
    EXPECT_EQ(b.victim(), "\"Victim\",10,\"\",\"\"\r");

    // From the console, "Grnt" is not in the rank table. Both setrank and add with it are refused,
    // and the record still shows access 10.
    b.h.bot.inputLine("/setrank Victim Grnt");
    b.h.bot.inputLine("/add Victim 50 Grnt");
    EXPECT_EQ(b.victim(), "\"Victim\",10,\"\",\"\"\r");
    const auto texts = b.h.view.texts();
    // Both console refusals print the same message, so it appears exactly twice.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) {
                                return t.find("User's current rank not found in list") != std::string::npos;
                            }),
              2);
    // A rank of the table is still set from the console.
    b.h.bot.inputLine("/setrank Victim Grunt");
    // The table's Grunt gives access 40. Grunt has no flag in kRanksFile, so the flags field stays
    // empty.
    EXPECT_EQ(b.victim(), "\"Victim\",40,\"\",\"Grunt\"\r");
}

// The server's clan member list holds names: a blank or a number in one is part of the name.
TEST(StoredText, ClanMemberNamesAreNeverReadAsWords) {
    BotHarness h;
    // The line after the rank table is what places the clan members at Grunt, as the expected
    // users.txt below shows.
    h.dir.write("ranks.txt", std::string(kRanksFile) + "[Grunt]=Grunt\r\n");
    h.dir.write("settings.ini",
                "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\nRanksFile=True\r\n[Clan]\r\n"
                "AutoClanRank=True\r\n");
    h.dir.write("profiles/Main.ini",
                "[Config]\r\nusername=QuarvelBot\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=PX3W\r\n"
                "server=10.0.0.1\r\nhome=Home\r\nusebnls=True\r\ntrigger=!\r\n");
    h.dir.write("users.txt", "\"Owner\",100,\"\",\"\"\r\n");
    writeStarcraftFiles(h.dir);
    h.bot.Load();
    h.bot.onMainWindowShown();
    // The steps follow the bot's start order: load, window shown, connect, socket connected, then
    // the server's data.
    h.bot.mnuConnect();
    h.bnet.injectConnected();
    h.bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("PX3W") + nt("QuarvelBot")));
    // The list names "Mallory 999" and "Owner 0", each with the same two member numbers.
    h.bnet.injectData(bncs(0x7D, memberList({member("Mallory 999", 2, 1), member("Owner 0", 2, 1)})));
    // Each clan name is stored whole as a new record at the table's Grunt, 40. "Owner 0" does not
    // touch Owner's record at 100.
    EXPECT_EQ(
        h.dir.read("users.txt"),
        "\"Owner\",100,\"\",\"\"\r\n\"Mallory 999\",40,\"\",\"Grunt\"\r\n\"Owner 0\",40,\"\",\"Grunt\"\r\n");
}

}  // namespace
}  // namespace quarvel::test
