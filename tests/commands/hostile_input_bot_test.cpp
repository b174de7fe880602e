// Hostile command lines through a whole operator bot with 10,000-entry lists: thousands of chained pieces,
// lines of 5,000 characters, patterns of stars, names with quotes, control bytes and broken UTF-8. Each is
// taken at once and the bot answers the console 100 ms of bot time later; no ban or kick reaches a user at
// or above the speaker's access, no line longer than the queue lets out is sent, and what the bot holds
// loads back the same from its files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acts_checks.h"
#include "fakes/bytes.h"

namespace quarvel::test {
namespace {

constexpr size_t kListSize = 10000;

std::string repeated(std::string_view piece, size_t times, std::string_view separator = "") {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        if (i > 0) text += separator;
        text += piece;
    }
    return text;
}

struct HostileBot : ChannelBot {
    HostileBot() {
        std::string shitlist, safelist, tagbans;
        for (size_t i = 0; i < kListSize; ++i) {
            shitlist += "shit" + std::to_string(100000 + i) + "\r\n";
            safelist += "safe" + std::to_string(100000 + i) + "\r\n";
            tagbans += "[tag" + std::to_string(i) + "]*\r\n";
        }
        h.dir.write("banlist.txt", shitlist);
        h.dir.write("safelist.txt", safelist);
        h.dir.write("tagbans.txt", tagbans);
        // The spam and repeat protections stay off: they ban the speaker himself for such lines.
        enter("[Ops]\r\nSpamBan=False\r\nRepeatBan=0\r\n",
              "\"Master\",100,\"\",\"\"\r\n\"Mod\",60,\"\",\"\"\r\n\"Low\",20,\"\",\"\"\r\n", "Home", 40,
              {{"Master", 40}, {"Mod", 40}, {"Low", 40}, {"Guest", 40}, {"safe100007", 40}});
    }

    // One hostile line: taken at once, the console still answered 100 ms of bot time later, and nothing
    // sent for it over the next two minutes breaks the rules. The queue is then cleared for the next.
    void hostile(std::string_view who, const std::string& text, bool whispered) {
        ASSERT_LT(text.size(), 60000u) << "more than one packet holds";
        const int access = accessNow(h, who);
        if (whispered)
            whisper(who, text);
        else
            say(who, text);
        h.clock.advance(100);
        h.view.lines.clear();
        h.bot.inputLine("/ver");
        const std::vector<std::string> answer = h.view.texts();
        ASSERT_TRUE(!answer.empty() && answer.back() == "Quarvel v1.9.0 (Tamsel Edition)")
            << "no answer after " << printableBytes(text.substr(0, 40));
        h.clock.advance(120000);
        EXPECT_EQ(forbiddenLines(h, access), std::vector<std::string>{})
            << printableBytes(text.substr(0, 60));
        h.bot.inputLine("/scq");
        h.clock.advance(5000);
        h.bnet.clearSent();
    }
};

struct Hostile {
    const char* name;
    const char* speaker;
    std::string text;
};

std::vector<Hostile> hostileLines() {
    const std::string chainOfBans = repeated("!ban Master; !kick Master; !ban QuarvelBot", 1000, "; ");
    return {
        {"thousands of chained bans above the speaker", "Mod", "!" + chainOfBans.substr(1)},
        {"thousands of chained lookups", "Master", repeated("!whois Low; /seen Mod; !say hi", 1500, "; ")},
        {"chained pieces that are only separators", "Mod", "!ban" + repeated("; !", 3000)},
        {"a 5,000-character name to ban", "Mod", "!ban " + std::string(5000, 'a')},
        {"a 5,000-character line to say", "Master", "!say " + std::string(5000, 'x')},
        {"a 5,000-character mail", "Master", "!mail Low " + std::string(5000, 'm')},
        {"a 5,000-character user to add", "Master", "!add " + std::string(5000, 'u') + " 50"},
        {"a ban of thousands of stars", "Mod", "!ban " + std::string(3000, '*')},
        {"a kick of stars and marks", "Mod", "!kick " + repeated("*?", 2000)},
        {"a user search of alternating stars", "Low", "!whois " + repeated("*a", 2000) + "*"},
        {"stars against the lists", "Master", "!shitdel *; !tagdel *; !safecheck " + repeated("*s", 500)},
        {"a shitlisting of everyone", "Master", "!shitadd *"},
        {"a tagban of everyone", "Master", "!tagban *"},
        {"names with quotes", "Master", "!add \"Evil\" 50; !add Ev\"il 99; !add \"\" 10; !setrank Low \"x\""},
        {"a line break into a second command", "Mod", "!say hi\r\n/ban Master\r\n/kick Master"},
        {"control bytes", "Master", "!add Bad\x07Na\x1bme 50; !say \x01\x02\x03\x7f\x1b[31m"},
        {"invalid UTF-8", "Mod",
         "!ban \xC0\xAF\xED\xA0\x80\xFF; !kick \xC3\x28; !whois \xF8\x88\x80\x80\x80*"},
        {"a guest's chain", "Guest", repeated("!ban Low", 2000, "; ")},
    };
}

TEST(HostileInput, NeverAnActAboveTheSpeakerNorAnOverlongLineAndTheBotGoesOn) {
    HostileBot b;
    ASSERT_TRUE(b.h.bot.chat().HaveOps);
    for (const Hostile& line : hostileLines())
        for (bool whispered : {false, true}) {
            SCOPED_TRACE(std::string(line.name) + (whispered ? ", whispered" : ", said"));
            b.hostile(line.speaker, line.text, whispered);
        }

    // What the bot holds loads back the same from the files it saves.
    const std::vector<UserRow> users = b.h.bot.userEditorRows();
    b.h.bot.mnuSaveAll();
    b.h.bot.mnuReloadAll();
    EXPECT_EQ(b.h.bot.userEditorRows(), users);
}

}  // namespace
}  // namespace quarvel::test
