/*
 * Checks the command table against a documented listing kept as text, where each row gives a
 * family letter, an access text and the words that call it, the first word being the command's
 * name. The first test resolves every documented word through the registry, in its own family and
 * in no other, and compares the access it finds. The second checks which rows hide their argument.
 * The third drives the parser while AccessCommandLevel changes between lines. The fourth checks
 * that a handler can be attached only by a command's name, and only once.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "parser_harness.h"

namespace quarvel::test {
namespace {

// The command table as the owner's documentation lists it: family, access, the command and its aliases.
// Access "level" is the AccessCommandLevel setting, "80+level" both, "console" the bot's own name only.
const char* const kDocumentedTable = R"(
M 60       timebans, listtimebans
M 60       timeban, tb
M 80       channelban, cb, cban, sweepban, csweep, channelsweep
M 80       channelsquelch, cs, csquelch, sweepsquelch
M 80       channelshitlist, cshit, cshitlist, sweepshit
M 80       channelexile, ce, cexile, sweepexile
M 80       passprotect, chpw, pass, passmode
M 80       chanpass, changepass
M 80       open, openchannel
M 80       auth, authorize
M 80       passdelay
M 80       resetauth, resetpasslist, clearauth
M 70       getpass, password
M 50       safecheck
M 80       designate, des
M 80       levelkick
M 80       levelban
M 80       levelmessage, levelmsg
M 70       status
M 70       ignoreguests, ig
M 90       floodmode, f, flood, floodprotect
M 90       efp
M 80       lockdown
M 80       join, j
M 80       ipbans
M 70       ipban, ip
M 70       unipban, unip
M 80       fban
M 60       squelch, ignore
M 60       unsquelch, unignore
M 60       lastban, lb
M 60       ban, b
M 70       exile, e
M 70       unexile
M 60       unban, u
M 50       kick, k, boot
M 80       op, giveup
G 100      vbscript, vbs, script, scripting
G 80       loadmode, lm
G 40       server
G 40       uptime
G 90       forwardwhisper, fw
G 80       clan, c
G level    crank
G level    cremove, crem
G 20       cinfo
G 50       clearbanlist, cbl
G 50       banned
G 50       bancount
G console  createclan
G 100      acceptinvite
G 100      declineinvite
G 60       promote
G 60       demote
G 40       ranks
G 100      opsmode, ops, commandmode
G 80       autorank
G 80       refreshclanlist
G 40       lastseen, seen
G 80       invite
G anyone   clearmsgs, clear
G anyone   inbox
G 20       mail
G 90       mailall
G 70       accessmail
G 60       scq, silentlyclearqueue
G 50       cq, clearqueue
G 100      quit
G 100      settrig, settrigger
G 90       sethome
G 80       home
G 40       where, channel
G 40       users
G level    setrank
G 80+level setflag, setflags
G level    rem, del, remove, delete
G level    add, set
G 10       whoami
G 20       whois, find
G 20       ver, version, about
G 60       whispercmds
G 80       rejoin, rj
G 100      reconnect, rc
G 70       shitdel, shitrem, sd
G 70       tagdel, tagrem, td
G 70       safedel, saferem
G 50       safelist, safeadd
G 70       shitlist, sl, sa, shitadd
G 70       tagban, ta, tl, tagadd, taglist, tagbans
G 80       spamban
G 80       fasttalk, fasttalkban
G 80       repeatban, rb
G 80       botban, bb
G 80       rejoinban
G 80       massload
G 80       clansafe, clansafelist, csl
G 80       smartban
G console  cls, clearscreen
G 100      setname
G 100      setpass
G 100      setkey
G 100      setexpkey
X 100      reloadscript, rs
X 50       lastwhisper, lw
X 20       time, date
X 20       commands, cmdlist, commandlist
X 20       pingme
X 20       ping
X 70       idletime
X 70       greet
X 70       idle
X 70       setidle, idlemsg
X 70       setgreet, greetmsg
X 900      minimize
X 900      restore, maximize
X 900      hide
X 900      show
F 30       loud
F 30       kill
F 20       say
F 100      play
F 100      stop
F 100      fos
F 100      next
F 100      previous, prev
F 100      pause
F 100      shuffle
F 100      repeat
F 100      setvol, sv
F 40       mp3
F 100      playnum
F 100      loadwinamp
)";

// One documented line; the order of words is kept so that front() is the command's name and the
// rest are its aliases.
struct DocumentedRow {
    Family family;
    std::string access;
    std::vector<std::string> words;
};

// The raw string starts and ends with a newline, so the first and last lines read are empty and
// skipped; every other line becomes one row, in the table's order.
std::vector<DocumentedRow> documentedRows() {
    std::vector<DocumentedRow> rows;
    std::istringstream in(kDocumentedTable);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string family, access, word;
        // The first two whitespace-separated fields are the family letter and the access text;
        // every field after them is a word.
        fields >> family >> access;
        // Any letter other than M, G or X falls to ChatMedia, which is how the F rows are read.
        DocumentedRow row{family == "M"   ? Family::Moderation
                          : family == "G" ? Family::General
                          : family == "X" ? Family::Extras
                                          : Family::ChatMedia,
                          access,
                          {}};
        while (fields >> word) {
            // Every word but the last in a row ends in a comma, so "timebans, listtimebans" yields
            // "timebans" and "listtimebans".
            if (word.back() == ',') word.pop_back();
            row.words.push_back(word);
        }
        rows.push_back(row);
    }
    return rows;
}

// The named forms are checked first; anything else must be a number, so "60" gives atLeast(60),
// and text that is neither makes std::stoi throw, which fails the test.
CommandAccess accessOf(const std::string& text) {
    if (text == "level") return CommandAccess::commandLevel();
    if (text == "80+level") return CommandAccess::atLeastAndCommandLevel(80);
    if (text == "console") return CommandAccess::consoleOnly();
    if (text == "anyone") return CommandAccess::anyone();
    return CommandAccess::atLeast(static_cast<int16_t>(std::stoi(text)));
}

// Every family, so a word can be looked up in each family it must not belong to.
const Family kFamilies[] = {Family::Moderation, Family::General, Family::Extras, Family::ChatMedia};

TEST(CommandTable, EveryWordResolvesToItsCommandAndAccess) {
    BotSettings settings;
    CommandRegistry registry(settings);
    const std::vector<DocumentedRow> rows = documentedRows();
    // The documented rows and the table's rows must match one for one in count.
    ASSERT_EQ(rows.size(), commandTable().size());
    for (const DocumentedRow& doc : rows) {
        for (const std::string& word : doc.words) {
            SCOPED_TRACE(word);
            // Every alias is looked up, not only the name, so a missing alias fails here.
            const CommandRow* row = registry.find(doc.family, word);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->name(), doc.words.front());
            EXPECT_EQ(row->access, accessOf(doc.access));
            // A word belongs to its own family only: "f" is floodmode in Moderation and must find
            // nothing in General, Extras or ChatMedia.
            for (Family other : kFamilies) {
                if (other != doc.family) {
                    EXPECT_EQ(registry.find(other, word), nullptr);
                }
            }
        }
    }
    // Lookups are exact-case, so the registry only ever matches lower-case words.
    EXPECT_EQ(registry.find(Family::General, "Ver"), nullptr);  // the parser lower-cases first
}

// Rows are collected in table order, so chanpass, a Moderation row, comes before the three General
// setters.
TEST(CommandTable, OnlyPasswordsAndKeysAreSecret) {
    std::vector<std::string_view> secret;
    for (const CommandRow& row : commandTable())
        if (row.secretArgument) secret.push_back(row.name());
    EXPECT_EQ(secret, (std::vector<std::string_view>{"chanpass", "setpass", "setkey", "setexpkey"}));
}

// AccessCommandLevel is changed between lines on one parser, so a value read only once at
// construction would fail the later rows.
TEST(CommandRegistry, AccessCommandLevelIsReadAtEveryCommand) {
    struct Row {
        const char* text;
        const char* speaker;
        int16_t commandLevel;
        bool taken;
    };
    // crank and setrank take the "level" access, so the same speaker passes at 60 and is refused
    // at 61; setflag needs 80 and the level, so the Mod is refused at 20 and the Owner is refused
    // at 101.
    const Row rows[] = {
        {"!crank x 1", "Mod", 60, true},       {"!crank x 1", "Mod", 61, false},
        {"!setrank x y", "Mod", 60, true},     {"!cremove x", "Friend", 20, true},
        {"!setflag x D", "Mod", 20, false},    {"!setflag x D", "Owner", 80, true},
        {"!setflag x D", "Owner", 101, false}, {"!add x 10", "Owner", 101, false},
        {"/add x 10", "Quarvel", 999, true},
    };
    ParserHarness h;
    // Each handler only records the word and stays silent, so whether a line was taken shows in
    // h.calls alone.
    for (const char* name : {"setrank", "cremove", "setflag", "add"})
        h.registry.attach(name, [&h](CommandCall& c) {
            h.calls.push_back(c.word);
            return kSilent;
        });
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " " + std::to_string(r.commandLevel));
        h.calls.clear();
        h.settings.AccessCommandLevel = r.commandLevel;
        // The third argument is true only for "Quarvel", the speaker of the "/add" row, which is
        // taken even with the level at 999.
        h.parser.ParseCommand(r.text, r.speaker, std::string(r.speaker) == "Quarvel");
        EXPECT_EQ(h.calls.size(), r.taken ? 1u : 0u);
    }
}

// Attaching by an alias, by an unknown word or by a name that already has a handler all throw
// std::logic_error.
TEST(CommandRegistry, AttachingByAnythingButACommandNameFails) {
    BotSettings settings;
    CommandRegistry registry(settings);
    const auto silent = [](CommandCall&) { return kSilent; };
    EXPECT_THROW(registry.attach("tb", silent), std::logic_error);  // an alias
    EXPECT_THROW(registry.attach("bna", silent), std::logic_error);
    registry.attach("timeban", silent);
    EXPECT_THROW(registry.attach("timeban", silent), std::logic_error);
    // A handler attached by the name is reached through the alias's row: "tb" finds timeban's row,
    // which now has one, while timebans is a command of its own and has none.
    EXPECT_TRUE(registry.hasHandler(*registry.find(Family::Moderation, "tb")));
    EXPECT_FALSE(registry.hasHandler(*registry.find(Family::Moderation, "timebans")));
}

}  // namespace
}  // namespace quarvel::test
