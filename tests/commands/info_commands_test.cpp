// The information commands through the whole bot: every word and alias at its access and one below it,
// the uptime arithmetic, the pings of the roster, and what the console and the bot's own name get.
#include "commands/info_commands.h"

#include <gtest/gtest.h>

#include "control_harness.h"
#include "core/colors.h"

namespace quarvel::test {
namespace {

using colors::LightGreen;

// Each row gives a line, the lowest access at which it is answered, and the whispered answer, with
// {me} standing for the speaker's name. Matching ignores letter case: "!find A1*" finds a10, a19
// and a100, and "!whois A100" answers for a100 with Access: 100.
TEST(InfoCommands, EveryWordAtItsAccessAndOneBelow) {
    ControlBot b;
    expectAccessRows(
        b, {
               {"!whoami", 10, {"/w {me} [{me}] Access: 10 | Rank: None"}},
               {"!whois A100", 20, {"/w {me} [a100] Access: 100 | Rank: None"}},
               {"!find a100", 20, {"/w {me} [a100] Access: 100 | Rank: None"}},
               {"!whois nobody", 20, {"/w {me} [nobody] was not found."}},
               {"!whois *899", 20, {"/w {me} Found: [a899] {899 } | Rank: None"}},
               {"!find A1*",
                20,
                {"/w {me} [a10] {10 } | Rank: None", "/w {me} [a19] {19 } | Rank: None",
                 "/w {me} [a100] {100 } | Rank: None", "/w {me} [3] users found"}},
               {"!whois a1?", 20, {"/w {me} [a1?] was not found."}},  // only "*" makes a pattern
               {"!lastseen nobody", 40, {"/w {me} [nobody] not found in lastseen list."}},
               {"!seen quarvelbot", 40, {"/w {me} I'm right here you Zint."}},
               {"!ranks", 40, {"/w {me} ranks system not activated"}},
               {"!where", 40, {"/w {me} QuarvelBot in Home"}},
               {"!channel", 40, {"/w {me} QuarvelBot in Home"}},
               {"!server", 40, {"/w {me} I am currently connected to 10.0.0.1."}},
               {"!ver", 20, {"/w {me} Quarvel v1.9.0 (Tamsel Edition)"}},
               {"!version", 20, {"/w {me} Quarvel v1.9.0 (Tamsel Edition)"}},
               {"!about", 20, {"/w {me} Quarvel v1.9.0 (Tamsel Edition)"}},
               {"!lastwhisper", 50, {"/w {me} [{me}] was the last user to whisper this bot."}},
               {"!lw", 50, {"/w {me} [{me}] was the last user to whisper this bot."}},
               {"!pingme", 20, {"/w {me} {me} had a ping of 40ms at logon."}},
               {"!ping A20", 20, {"/w {me} A20 had a ping of 40ms at logon."}},
               {"!ping Ghost", 20, {"/w {me} Ghost is not in the channel (or IgnoreGuests is on)."}},
               // The wanted name comes first in the answer: its slash never reaches the server.
               {"!ping /ban", 20, {"/w {me} ban is not in the channel (or IgnoreGuests is on)."}},
               {"!commands",
                20,
                {"/w {me} Partial list: [10] whoami, [20] ?ver, whois, say, ping[me], mail [40] users, seen "
                 "<user>, .uptime",
                 "/w {me} [50] cq, k, safelist, banned, cbl [60] whispercmds, b, u, tb, squelch, promote, "
                 "demote",
                 "/w {me} [70] status, greet, idle, ipban, unipban, exile, unexile, shitlist, tagban, "
                 "ignoreguests",
                 "/w {me} [80] j, home, des, rejoin, cb, <option> <on/off/1/0>, c, invite, pass [90] "
                 "sethome, f, efp, fw, mailall",
                 "/w {me} [100] opsmode, settrig, vbs, rs, set<name/pass/key/expkey>, reconnect, quit"}},
           });
    // The words whose answers move with the clock: at the level they answer, below it they do not.
    for (const auto& [said, level] : std::vector<std::pair<std::string, int>>{
             {"!uptime", 40}, {"!time", 20}, {"!date", 20}, {"!cmdlist", 20}, {"!commandlist", 20}}) {
        // The speakers are named after their access, as a100 holds 100 above: for !uptime at 40,
        // a39 must get nothing and a40 must get a whisper.
        SCOPED_TRACE(said);
        b.whisper("a" + std::to_string(level - 1), said);
        // An empty observe means the line below the level was dropped without even a refusal.
        EXPECT_EQ(b.observe(), std::vector<std::string>{});
        b.whisper("a" + std::to_string(level), said);
        const std::vector<std::string> seen = b.observe();
        ASSERT_FALSE(seen.empty());
        // Only the start of the whisper is compared, because the rest of these answers changes
        // with the clock.
        EXPECT_TRUE(seen.front().starts_with("/w a" + std::to_string(level) + " ")) << seen.front();
    }
}

// The connection starts 5,000 ms before the 32-bit tick count wraps. The later tick is start +
// 90,061,499, which passes zero, yet the unsigned difference is still 90,061,499 ms: 1 day, 1
// hour, 1 minute and 1.499 seconds, shown as 1 second.
TEST(InfoCommands, UptimeCountsDaysHoursMinutesAndSecondsAcrossTheTickWrap) {
    BotHarness h;
    // The tick count wraps during the connection: only the difference counts.
    const uint32_t start = 0xFFFFFFFFu - 5000;
    h.clock.setTick(start);
    logOnToChat(h, "", "");
    h.clock.setTick(start + 86400000 + 3600000 + 60000 + 1000 + 499);  // below a half rounds down
    // 4 days and 8 hours plus 61,000 ms, which the answer shows as 1 minute and 1 second.
    h.clock.setSystemUptime(4 * 86400000ull + 8 * 3600000ull + 61000);
    h.bot.inputLine("/uptime");
    EXPECT_TRUE(containsInOrder(
        h.shown(),
        {{{"Connection uptime: 1 days, 1 hours, 1 minutes, 1 seconds. System uptime: 4 days, 8 hours, "
           "1 minutes, 1 seconds.",
           LightGreen}}}));
}

// uptimeText is called with the two durations in milliseconds and builds the whole answer line,
// with no bot around it.
TEST(InfoCommands, UptimeArithmetic) {
    struct Case {
        const char* name;
        uint32_t connectionMs;
        uint64_t systemMs;
        const char* answer;
    };
    const Case cases[] = {
        {"nothing yet", 0, 0,
         "Connection uptime: 0 days, 0 hours, 0 minutes, 0 seconds. System uptime: 0 days, 0 hours, 0 "
         "minutes, "
         "0 seconds."},
        {"a half second rounds to even", 1500, 2500,
         "Connection uptime: 0 days, 0 hours, 0 minutes, 2 seconds. System uptime: 0 days, 0 hours, 0 "
         "minutes, "
         "2 seconds."},
        {"just below the next minute rounds up into it", 59600, 3599999,
         "Connection uptime: 0 days, 0 hours, 1 minutes, 0 seconds. System uptime: 0 days, 1 hours, 0 "
         "minutes, "
         "0 seconds."},
        // Past 24.8 days the signed tick count turns negative; the uptimes keep counting.
        {"a month of connection, a year of system", 30u * 86400000u, 365ull * 86400000ull + 59000,
         "Connection uptime: 30 days, 0 hours, 0 minutes, 0 seconds. System uptime: 365 days, 0 hours, 0 "
         "minutes, 59 seconds."},
    };
    // 1,500 and 2,500 ms both give 2 seconds, so halves go to the even second. 59,600 ms rounds to
    // 60 seconds and carries into 1 minute, and 3,599,999 ms carries into 1 hour. 30 days is
    // 2,592,000,000 ms, above the signed 32-bit limit of 2,147,483,647 but within the unsigned
    // range.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uptimeText(c.connectionMs, c.systemMs), c.answer);
    }
}

// /time and /date answer with one and the same line holding both time and date, so the last two
// console texts must both match it.
TEST(InfoCommands, TimeAndDateAreFixedFormats) {
    ControlBot b;  // the clock has moved 30 s since 14:03:22 on 11 December 2026
    b.h.bot.inputLine("/time");
    b.h.bot.inputLine("/date");
    const std::vector<std::string> texts = b.h.view.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "Current time: {14:03:52 - 12/11/2026}");
    EXPECT_EQ(texts.back(), "Current time: {14:03:52 - 12/11/2026}");
}

// From the console, /whoami and a plain /whois are passed on to the server as well as answered,
// while a pattern is answered only by the bot. The bot's own name has no database row, so /whoami
// shows it as not found, and /lw says when no one has whispered yet.
TEST(InfoCommands, TheConsoleAndTheBotsOwnNameAlsoAskTheServer) {
    ControlBot b;
    b.h.bot.inputLine("/whoami");
    b.h.bot.inputLine("/whois a100");
    b.h.bot.inputLine("/whois a1*");  // a pattern is the bot's own business
    b.h.bot.inputLine("/lw");
    EXPECT_EQ(b.observe(), (std::vector<std::string>{"/whoami", "/whois a100"}));
    EXPECT_TRUE(containsInOrder(b.h.shown(), {{{"[QuarvelBot] was not found.", LightGreen}},
                                              {{"[a100] Access: 100 | Rank: None", LightGreen}},
                                              {{"[a10] {10 } | Rank: None", LightGreen}},
                                              {{"No one has whispered this bot.", LightGreen}}}));
    // "//" sends the answer to the channel; the server is asked all the same.
    b.h.bot.inputLine("//whois a100");
    // With "//", the answer goes to the channel as an ordinary line, after the /whois sent to the
    // server.
    EXPECT_EQ(b.observe(), (std::vector<std::string>{"/whois a100", "[a100] Access: 100 | Rank: None"}));
    // A user is not the bot: only his answer.
    b.whisper("a20", "!whois a100");
    // A whispered request sends no /whois to the server, only the whispered answer.
    EXPECT_EQ(b.observe(), std::vector<std::string>{"/w a20 [a100] Access: 100 | Rank: None"});
}

// Low at 39 is one below the level of !users, so only Lister at 40 is answered. The list names
// every user with the access in braces and ends with the count; the 30 s of bot time let the queue
// send it.
TEST(InfoCommands, UsersListsTheDatabase) {
    BotHarness h;
    logOnToChat(h, "WhisperCmds=True\r\n", "\"Lister\",40,\"\",\"\"\r\n\"Low\",39,\"A\",\"\"\r\n");
    h.bnet.injectData(chatEvent(4, "Low", "!users"));
    h.bnet.injectData(chatEvent(4, "Lister", "!users"));
    h.clock.advance(30000);
    EXPECT_EQ(sentChatLines(h), std::vector<std::string>{"/w Lister Users: Lister {40}, Low {39}(2 users)"});
}

// ranks.txt holds one rank per line in braces, with fields split by "|", and the list keeps name
// and access as Chief/100. /ranks at the console shows the table rows and sends nothing; //ranks
// says the list in the channel, and a whispered !ranks from Lister gets it back by whisper.
TEST(InfoCommands, RanksShowTheTableAtTheConsoleAndTheListElsewhere) {
    BotHarness h;
    h.dir.write("ranks.txt", "{Chief|100|O|True|hi!}\r\n{Grunt|40|G|False|yo!}\r\n");
    logOnToChat(h, "WhisperCmds=True\r\nRanksFile=True\r\n", "\"Lister\",40,\"\",\"\"\r\n");
    // The lines sent during log-on are dropped, so only what /ranks causes is compared.
    h.bnet.clearSent();
    h.bot.inputLine("/ranks");
    h.clock.advance(30000);
    EXPECT_EQ(sentChatLines(h), std::vector<std::string>{});
    const std::string console = h.view.plain();
    EXPECT_NE(console.find("Chief|100|O|True|hi"), std::string::npos) << console;
    h.bot.inputLine("//ranks");
    h.bnet.injectData(chatEvent(4, "Lister", "!ranks"));
    h.clock.advance(30000);
    EXPECT_EQ(sentChatLines(h), (std::vector<std::string>{"Chief/100, Grunt/40 (2 ranks)",
                                                          "/w Lister Chief/100, Grunt/40 (2 ranks)"}));
}

}  // namespace
}  // namespace quarvel::test
