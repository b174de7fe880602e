// The chat and media commands inside the whole bot: said in the channel, answered through the queue.
#include <gtest/gtest.h>

#include "commands_bot_harness.h"
#include "fakes/fake_media_player.h"

namespace quarvel::test {
namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kOps = 0x02;
// Owner (100) and Boss (200) above everyone; Friend (100) is safelisted; Mid (90), Low (50).
constexpr const char* kUsers =
    "\"Owner\",100,\"\",\"\"\r\n\"Boss\",200,\"\",\"\"\r\n\"Friend\",100,\"S\",\"\"\r\n"
    "\"Mid\",90,\"\",\"\"\r\n\"Low\",50,\"\",\"\"\r\n\"Pal\",20,\"\",\"\"\r\n";

// Each case starts a fresh bot, so only that case's lines come back. The results are exact: Low's
// words go out prefixed with "Low says: ". Mid loses every leading slash, so "///kick bob" becomes
// "kick bob". Owner's line goes out as typed, slash and all.
TEST(SayOnTheBot, TheSpeakersAccessDecidesWhetherTheLineIsTalkOrACommand) {
    struct Case {
        const char* speaker;
        const char* text;
        Lines sent;
    };
    const Case cases[] = {
        {"Low", "!say /ban bob", {"Low says: /ban bob"}}, {"Mid", "!say /ban bob", {"ban bob"}},
        {"Mid", "!say ///kick bob", {"kick bob"}},        {"Owner", "!say /ban bob", {"/ban bob"}},
        {"Owner", "!say hello all", {"hello all"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speaker) + ": " + c.text);
        ChannelBot b;
        b.enter("", kUsers);
        b.say(c.speaker, c.text);
        EXPECT_EQ(b.takeLines(), c.sent);
    }
}

// An owner may say a server command against a user only where the bot's own command would act on him.
TEST(SayOnTheBot, ServerCommandsAreRefusedWhereTheMatchingCommandRefuses) {
    struct Case {
        const char* speaker;
        const char* said;     // the text after "!say "
        const char* command;  // the bot's own command for the same act
        Lines sent;           // for both
    };
    // Kick's refusal ends with a period while ban's and squelch's do not, so the texts are
    // compared exactly. Boss may ban Owner because Boss stands above him.
    const Case cases[] = {
        {"Owner", "/ban Boss", "ban Boss", {"That user has higher access or is safelisted"}},
        {"Owner", "/ban Friend", "ban Friend", {"That user has higher access or is safelisted"}},
        {"Owner", "/kick Boss", "kick Boss", {"That user has higher access or is safelisted."}},
        {"Owner", "/IGNORE Boss", "squelch Boss", {"That user has higher access or is safelisted"}},
        {"Owner", "/squelch Friend", "squelch Friend", {"That user has higher access or is safelisted"}},
        {"Boss", "/ban Owner", "ban Owner", {"/ban Owner"}},
        {"Owner", "/ban Pal", "ban Pal", {"/ban Pal"}},
        {"Owner", "/kick Pal", "kick Pal", {"/kick Pal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speaker) + ": " + c.said);
        ChannelBot b;
        // Boss, Friend and Pal are put in the channel so that every ban, kick and squelch has a
        // present target.
        b.enter("", kUsers, "Home", 40, {{"Boss", 40}, {"Friend", 40}, {"Pal", 40}});
        // The same case is run twice, through !say and through the bot's own command. Both must
        // give the same lines, so the guard on said text can never be looser than the command it
        // mirrors.
        b.say(c.speaker, std::string("!say ") + c.said);
        EXPECT_EQ(b.takeLines(), c.sent);
        b.say(c.speaker, std::string("!") + c.command);
        EXPECT_EQ(b.takeLines(), c.sent);
    }
}

// The guard still refuses after a double blank before the slash, for /designate as for /ban, for a
// capitalised "/Ban" with extra blanks and trailing words, and with a tab as the separator.
TEST(SayOnTheBot, TheGuardSeesThroughLeadingBlanksAndAlsoHoldsDesignate) {
    for (const char* said :
         {"!say  /ban Boss", "!say /designate Boss", "!say /Ban  Boss  go", "!say /ban\tBoss"}) {
        SCOPED_TRACE(said);
        ChannelBot b;
        b.enter("", kUsers);
        b.say("Owner", said);
        EXPECT_EQ(b.takeLines(), Lines{"That user has higher access or is safelisted"});
    }
    ChannelBot b;
    b.enter("", kUsers);
    // /unban is not guarded: it goes out as typed even against Boss, who is above the speaker.
    b.say("Owner", "!say /unban Boss");
    EXPECT_EQ(b.takeLines(), Lines{"/unban Boss"});
}

TEST(JokeEmotesOnTheBot, APatternMatchesEveryoneInTheChannelOperatorsIncluded) {
    ChannelBot b;
    b.enter("", kUsers, "Home", 40, {{"bart", 40}, {"carl", 40}});
    // bob joins with the operator flags and Billy with a capital B. The pattern "b*" must still
    // match both, after bart, in the order the users entered.
    b.h.bnet.injectData(chatEvent(1, "bob", ChannelBot::kStatstring, kOps));
    b.h.bnet.injectData(chatEvent(1, "Billy", ChannelBot::kStatstring));
    b.say("Low", "!kill b*");
    EXPECT_EQ(b.takeLines(), (Lines{"/me blasts bart's head off.", "/me blasts bob's head off.",
                                    "/me blasts Billy's head off."}));
    // Text that is not a pattern is used literally, so "carl and friends" gets a plain "'s"
    // appended.
    b.say("Low", "!kill carl and friends");
    b.say("Low", "!loud carl");
    EXPECT_EQ(b.takeLines(), (Lines{"/me blasts carl and friends's head off.",
                                    "/me thinks carl should learn that shouting is not a conversation."}));
}

TEST(MediaCommandsOnTheBot, WithoutAPlayerEveryMediaCommandSaysSoAndNothingWaits) {
    ChannelBot b;  // no media player: a server, a test
    b.enter("", kUsers);
    for (const char* command : {"!play", "!stop", "!fos", "!next", "!prev", "!pause", "!shuffle", "!repeat",
                                "!setvol 10", "!playnum 2", "!mp3"}) {
        SCOPED_TRACE(command);
        b.say("Owner", command);
        // The same refusal line answers every media command, arguments or not.
        EXPECT_EQ(b.takeLines(), Lines{"Winamp is not loaded."});
    }
    b.say("Owner", "!loadwinamp");
    // !loadwinamp answers nothing at all when there is no player.
    EXPECT_EQ(b.takeLines(), Lines{});
}

TEST(MediaCommandsOnTheBot, EachCommandDrivesThePlayerAndAnswers) {
    struct Case {
        const char* command;
        std::vector<std::string> calls;
        Lines sent;
    };
    const std::string song = "Current song: Artist - Title  (00:59)/(01:05)";
    // Each case gets its own player, so the recorded calls belong to one command. The volume
    // answer echoes the number as typed, while the player gets it scaled and capped: 255 and 999
    // both give 1.0, and 0 gives 0.0. "abc" and "00" neither call the player nor answer. !play
    // with words jumps to them before playing.
    const Case cases[] = {
        {"!play", {"play"}, {"Play started"}},
        {"!play some song", {"jump some song", "play"}, {"Play started"}},
        {"!stop", {"stop"}, {"Stopped"}},
        {"!next", {"next"}, {}},
        {"!previous", {"previous"}, {}},
        {"!prev", {"previous"}, {}},
        {"!pause", {"pause"}, {}},
        {"!shuffle", {"shuffle"}, {"Shuffle toggled"}},
        {"!repeat", {"repeat"}, {"Repeat toggled"}},
        {"!sv 255", {"volume 1.000000"}, {"Volume set to: 255"}},
        {"!setvol 999", {"volume 1.000000"}, {"Volume set to: 999"}},
        {"!setvol 0", {"volume 0.000000"}, {"Volume set to: 0"}},
        {"!setvol abc", {}, {}},
        {"!setvol 00", {}, {}},
        {"!playnum 3", {"playnum 3"}, {song}},
        {"!mp3", {}, {song}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        FakeMediaPlayer player;
        ChannelBot b(player);
        b.enter("MediaPlayer=vlc\r\n", kUsers);
        b.say("Owner", c.command);
        EXPECT_EQ(b.takeLines(), c.sent);
        EXPECT_EQ(player.calls, c.calls);
    }
    FakeMediaPlayer player;
    ChannelBot b(player);
    // The blanks around the MediaPlayer value are trimmed, so the player is asked for exactly
    // "vlc".
    b.enter("MediaPlayer= vlc \r\n", kUsers);
    b.say("Owner", "!mp3");
    b.takeLines();
    EXPECT_EQ(player.preferredAsked, "vlc");
}

TEST(MediaCommandsOnTheBot, Mp3NeedsFullCommandModeEvenForTheOwner) {
    // With CommandMode 1, !mp3 is silent even for Owner; only mode 2 gives the song line.
    for (const auto& [mode, sent] :
         {std::pair{"1", Lines{}}, std::pair{"2", Lines{"Current song: Artist - Title  (00:59)/(01:05)"}}}) {
        SCOPED_TRACE(mode);
        FakeMediaPlayer player;
        ChannelBot b(player);
        b.enter(std::string("CommandMode=") + mode + "\r\n", kUsers);
        b.say("Owner", "!mp3");
        EXPECT_EQ(b.takeLines(), sent);
    }
}

TEST(MediaCommandsOnTheBot, LoadWinampStartsTheTrimmedPathAndSaysLoadedOnlyWhenItStarted) {
    struct Case {
        bool running;
        bool starts;
        std::vector<std::string> calls;
        Lines sent;
    };
    // A running player answers "Already Loaded" without being started. Otherwise start gets the
    // path with its outer blanks trimmed, and "Winamp Loaded" comes only if the start succeeds; a
    // failed start stays silent.
    const Case cases[] = {
        {true, true, {}, {"Winamp Already Loaded"}},
        {false, true, {"start [/usr/bin/player --quiet]"}, {"Winamp Loaded"}},
        {false, false, {"start [/usr/bin/player --quiet]"}, {}},
    };
    for (const Case& c : cases) {
        FakeMediaPlayer player;
        player.running = c.running;
        player.starts = c.starts;
        ChannelBot b(player);
        b.enter("WinampPath=  /usr/bin/player --quiet  \r\n", kUsers);
        b.say("Owner", "!loadwinamp");
        EXPECT_EQ(b.takeLines(), c.sent);
        EXPECT_EQ(player.calls, c.calls);
    }
}

}  // namespace
}  // namespace quarvel::test
