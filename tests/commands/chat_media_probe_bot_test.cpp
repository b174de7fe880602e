// Users below the top trying to make the bot act above their access through the chat and media commands:
// server commands hidden in said text, line breaks, hostile song titles and absurd numbers.
#include <gtest/gtest.h>

#include "commands_bot_harness.h"
#include "core/stored_text.h"
#include "fakes/fake_media_player.h"

namespace quarvel::test {
namespace {

using Lines = std::vector<std::string>;

// Owner (100) below Boss (200); Mid (90), Low (50), Pal (20).
constexpr const char* kUsers =
    "\"Owner\",100,\"\",\"\"\r\n\"Boss\",200,\"\",\"\"\r\n\"Mid\",90,\"\",\"\"\r\n\"Low\",50,\"\",\"\"\r\n"
    "\"Pal\",20,\"\",\"\"\r\n";
constexpr const char* kRefused = "That user has higher access or is safelisted";
constexpr const char* kConsoleOnly = "That command is for the bot's console only.";

// The server reads a command's words across any white space, line breaks included, and a "*Account" or
// "Char*Account" name as the account.
TEST(SayProbes, TheGuardReadsTheTargetAsTheServerDoes) {
    struct Case {
        const char* said;  // by Owner, after "!say "
        Lines sent;
    };
    const Case cases[] = {
        {"/ban \rBoss", {kRefused}},
        {"/ban \r\nBoss", {kRefused}},
        {"/ban \vBoss", {kRefused}},
        {"/ban \fBoss", {kRefused}},
        {"/ban Boss\r\n", {kRefused}},
        {"/ban Boss\rbye", {kRefused}},
        {"/ban\vBoss", {kRefused}},
        {"\r\n/ban Boss", {kRefused}},
        {"/kick \nBoss", {"That user has higher access or is safelisted."}},
        {"/squelch \vBoss", {kRefused}},
        {"/ban *Boss", {kRefused}},
        {"/ban Char*Boss", {kRefused}},
        {"/BAN boss", {kRefused}},
        // Taking the operator status of a user above, or giving it: as ban and designate.
        {"/deop Boss", {kRefused}},
        {"/tmpop \rBoss", {kRefused}},
        {"/tmpop Pal", {"/tmpop Pal"}},
        {"/ban Pal\r\nBoss", {"/ban Pal\r\nBoss"}},  // the target is Pal; the rest is the reason
        // The open server family disbands the clan of a chieftain or shaman on "/clan disband", and changes
        // the bot's own account on "/chpass" and "/email".
        {"/clan disband", {kConsoleOnly}},
        {"/c \rDIS yes", {kConsoleOnly}},
        {"/chpass known", {kConsoleOnly}},
        {"/CHPASS\tQuarvelBot known", {kConsoleOnly}},
        {"/email set mallory@example.com", {kConsoleOnly}},
        {"/clan public", {"/clan public"}},
        // Unknown to the server as commands: they go out and the server refuses them.
        {"/ ban Boss", {"/ ban Boss"}},
        {"//ban Boss", {"//ban Boss"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        ChannelBot b;
        b.enter("", kUsers, "Home", 40, {{"Boss", 40}, {"Pal", 40}});
        b.say("Owner", std::string("!say ") + c.said);
        EXPECT_EQ(b.takeLines(), c.sent);
    }
}

TEST(SayProbes, TheConsoleMayStillSayTheAccountAndClanCommands) {
    ChannelBot b;
    b.enter("", kUsers);
    b.h.bot.inputLine("/say /clan disband yes");
    b.h.bot.inputLine("/say /chpass known");
    EXPECT_EQ(b.takeLines(), (Lines{"/clan disband yes", "/chpass known"}));
}

TEST(SayProbes, TheBanCommandReadsItsTargetAsTheServerDoes) {
    for (const char* command : {"!ban \vBoss", "!kick \rBoss", "!squelch \fBoss"}) {
        SCOPED_TRACE(command);
        ChannelBot b;
        b.enter("", kUsers, "Home", 40, {{"Boss", 40}});
        b.say("Owner", command);
        const Lines sent = b.takeLines();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].starts_with(kRefused)) << sent[0];
    }
}

// Below 100 said text is talk: it never reaches the server as a command, however it begins.
TEST(SayProbes, TalkOfUsersBelowTheTopStaysTalk) {
    struct Case {
        const char* speaker;
        const char* text;
        Lines sent;
    };
    const Case cases[] = {
        {"Mid", "!say / /ban Boss", {"ban Boss"}},
        {"Mid", "!say /\t/ban Boss", {"ban Boss"}},
        {"Mid", "!say \t/ban Boss", {"ban Boss"}},
        {"Mid", "!say /\r\n/ban Boss", {"ban Boss"}},
        {"Mid", "!say hi\r\n/ban Boss", {"hi\r\n/ban Boss"}},  // one line, sent as talk
        {"Low", "!say hi\r\n/ban Boss", {"Low says: hi\r\n/ban Boss"}},
        {"Low", "!kill x\r\n/ban Boss", {"/me blasts x\r\n/ban Boss's head off."}},
        {"Low",
         "!loud /ban Boss",
         {"/me thinks /ban Boss should learn that shouting is not a conversation."}},
        // A command chained behind said text is a command of its own, with its own check.
        {"Owner", "!say hi; /ban Boss", {"hi", kRefused}},
        {"Mid", "!say hi; !ban Boss", {"hi", kRefused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speaker) + ": " + c.text);
        ChannelBot b;
        b.enter("", kUsers, "Home", 40, {{"Boss", 40}});
        b.say(c.speaker, c.text);
        EXPECT_EQ(b.takeLines(), c.sent);
    }
}

bool anyLineIsACommand(const Lines& lines) {
    for (const std::string& line : lines) {
        if (line.starts_with("/w Owner ")) continue;
        const size_t first = line.find_first_not_of(" \t\r\n\v\f");
        if (first != std::string::npos && line[first] == '/') return true;
    }
    return false;
}

// A song title is the player's text, not the owner's: said in the channel it stays one line of talk.
TEST(MediaProbes, AHostileSongTitleNeverBecomesAServerCommand) {
    const std::string longTitle = std::string(150, 'x') + " /ban Boss " + std::string(150, 'y');
    struct Case {
        const char* situation;
        std::string artist;
        std::string title;
    };
    const Case cases[] = {
        {"line break before a command", "", "Song\r\n/ban Boss"},
        {"lone CR and LF", "/kick Boss", "a\r/ban Boss\n/ban Boss"},
        {"control bytes", "\x01\x02", "\v/ban Boss\f"},
        {"a command in the middle of a long title", "Artist", longTitle},
        {"a huge title", "", std::string(100000, 'z')},
    };
    for (const char* options : {"", "WhisperCmds=True\r\n"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.situation) + " " + options);
            FakeMediaPlayer player;
            player.song.artist = c.artist;
            player.song.title = c.title;
            ChannelBot b(player);
            b.enter(options, kUsers, "Home", 40, {{"Boss", 40}});
            b.say("Owner", "!mp3");
            b.say("Owner", "!playnum 1");
            const Lines sent = b.takeLines();
            ASSERT_FALSE(sent.empty());
            EXPECT_FALSE(anyLineIsACommand(sent));
            for (const std::string& line : sent) {
                EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
                EXPECT_LE(line.size(), 255u);
            }
        }
    }
}

}  // namespace
}  // namespace quarvel::test
