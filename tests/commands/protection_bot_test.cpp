// The protection commands inside the whole bot: the owner's whisper arrives as a chat event packet, the
// answer whisper leaves at the queue's pace, and the protection acts on the next join.
#include <gtest/gtest.h>

#include "../app/bot_harness.h"
#include "../bnet/connection_harness.h"
#include "bnet/packet_writer.h"

namespace quarvel::test {
namespace {

// The same text is the bot's own UserInChannel text and the text of every join the tests inject.
constexpr const char* kStar = "RATS 0 0 0 0 0 0 0 0 RATS";

// Six dwords (the event id, the flags, a fixed 40 and three zeros), then the name and the text as
// null-terminated strings, wrapped by bncsFrame; the optional frame is dereferenced without a
// check.
std::string chatEvent(ChatEventId id, uint32_t flags, std::string_view name, std::string_view text) {
    PacketWriter p;
    p.dword(static_cast<uint32_t>(id)).dword(flags).dword(40).dword(0).dword(0).dword(0);
    p.ntString(name).ntString(text);
    return *bncsFrame(0x0F, p.body());
}

// A bot with operator status in "Op QuarvelBot"; Owner has access 100 and commands are whispered back.
struct OpsBot {
    BotHarness h;

    OpsBot() {
        // SpamBan=True starts in [Ops]; the third test checks that writing other switches keeps
        // this line and the lines before it.
        h.dir.write("settings.ini",
                    "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\nWhisperCmds=True\r\n[Ops]\r\nSpamBan="
                    "True\r\n");
        h.dir.write(
            "profiles/Main.ini",
            "[Config]\r\nusername=QuarvelBot\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=RATS\r\n"
            "server=10.0.0.1\r\nhome=Op QuarvelBot\r\nusebnls=False\r\ntrigger=!\r\n");
        // Owner is the only listed user, so Intruder and Stranger whisper as unlisted names.
        h.dir.write("users.txt", "\"Owner\",100,\"\",\"\"\r\n");
        writeStarcraftFiles(h.dir);
        // Load reads the files written above, so they must be in place before this call; the
        // connect steps that follow open the fake connection.
        h.bot.Load();
        h.bot.onMainWindowShown();
        h.bot.mnuConnect();
        h.bnet.injectConnected();
        PacketWriter enter;
        enter.ntString("QuarvelBot").ntString("RATS").ntString("QuarvelBot");
        h.bnet.injectData(*bncsFrame(0x0A, enter.body()));
        h.bnet.injectData(chatEvent(ChatEventId::ChannelEntered, 0, "QuarvelBot", "Op QuarvelBot"));
        // The bot's own presence in the channel; the first test asserts that chat().HaveOps is
        // true once setup ends here.
        h.bnet.injectData(chatEvent(ChatEventId::UserInChannel, 0x02, "QuarvelBot", kStar));
        h.clock.advance(10000);  // the credit of entering chat drains
        // Dropping everything sent during setup means each test sees only the packets its own
        // actions cause.
        h.bnet.clearSent();
    }
    void whisper(std::string_view from, std::string_view text) {
        h.bnet.injectData(chatEvent(ChatEventId::WhisperReceived, 0, from, text));
    }
    void join(std::string_view name) { h.bnet.injectData(chatEvent(ChatEventId::UserJoins, 0, name, kStar)); }
    // The chat lines sent (packet 0x0E) since the last look, without their frame.
    std::vector<std::string> takeChatLines() {
        std::vector<std::string> lines;
        // Keeps frames whose byte 1 is 0x0E, then drops the first four bytes and the last one; a
        // 12-byte frame yields 7 characters of text.
        for (const std::string& s : h.bnet.sent())
            if (s.size() > 5 && static_cast<uint8_t>(s[1]) == 0x0E)
                lines.push_back(s.substr(4, s.size() - 5));
        h.bnet.clearSent();
        return lines;
    }
};

TEST(ProtectionCommandsOnTheBot, FloodModeEfpWhisperedByTheOwnerBansTheNextJoiner) {
    OpsBot b;
    ASSERT_TRUE(b.h.bot.chat().HaveOps);
    b.whisper("Owner", "!floodmode efp");
    // "efp" gives flood mode 2 and also raises RepeatBan to 2.
    EXPECT_EQ(b.h.bot.chat().FloodMode, 2);
    EXPECT_EQ(b.h.bot.settings().RepeatBan, 2);
    // In maximum flood protection whispers wait; bans do not.
    b.h.clock.advance(5000);
    // Five seconds later the reply whisper is still held, so nothing has gone out.
    EXPECT_EQ(b.takeChatLines(), std::vector<std::string>{});
    b.join("Intruder");
    b.h.clock.advance(5000);
    // The ban leaves within five seconds, while the earlier whisper is still held.
    EXPECT_EQ(b.takeChatLines(), std::vector<std::string>{"/ban Intruder EFP"});

    // A guest's whisper changes nothing.
    b.whisper("Intruder", "!floodmode 1");
    EXPECT_EQ(b.h.bot.chat().FloodMode, 2);

    // "f" is an alias of floodmode. Within ten seconds both whispers leave in order: the one held
    // since "efp", then this answer.
    b.whisper("Owner", "!f 1");
    b.h.clock.advance(10000);
    EXPECT_EQ(b.takeChatLines(),
              (std::vector<std::string>{
                  "/w Owner FloodProtection turned to: 2. (FloodProtection Maximum) {Full Lockdown Enabled}",
                  "/w Owner FloodProtection turned to: 1. (FloodProtection Elevated)"}));
    b.join("Visitor");
    b.h.clock.advance(5000);
    // At level 1 a joiner is not banned and nothing is sent.
    EXPECT_EQ(b.takeChatLines(), std::vector<std::string>{});
}

TEST(ProtectionCommandsOnTheBot, PasswordModeTwoBansAtTheDoorUntilThePasswordIsWhispered) {
    OpsBot b;
    b.whisper("Owner", "!pass 2");
    b.h.clock.advance(5000);
    EXPECT_EQ(b.takeChatLines(),
              std::vector<std::string>{"/w Owner Pass Protection Enabled (Pass Before Channel Join)"});

    b.join("Stranger");
    b.h.clock.advance(5000);
    // At the door the ban uses the lower-cased name and comes before the whisper that asks for the
    // password.
    EXPECT_EQ(b.takeChatLines(),
              (std::vector<std::string>{"/ban stranger Password Protection",
                                        "/w stranger Whisper pass to gain access to channel"}));
    // A correct password from the banned name lifts the ban, and no reply whisper follows.
    b.whisper("Stranger", "tulip");
    b.h.clock.advance(5000);
    EXPECT_EQ(b.takeChatLines(), std::vector<std::string>{"/unban stranger"});
}

TEST(ProtectionCommandsOnTheBot, SwitchesWrittenAtOnceKeepTheRestOfTheFile) {
    OpsBot b;
    // Two commands in one whisper, joined by "; ", both run. SpamBan is rewritten in place and
    // IgnoreGuests is appended after it, with every earlier line left as it was.
    b.whisper("Owner", "!spamban off; !ig on");
    EXPECT_EQ(
        b.h.dir.read("settings.ini").value_or(""),
        "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\nWhisperCmds=True\r\n[Ops]\r\nSpamBan=False\r\n"
        "IgnoreGuests=True\r\n");
    b.h.bot.inputLine("/status");
    // containsInOrder lets other console lines sit between the three status lines; the values
    // reflect both switches just written.
    EXPECT_TRUE(containsInOrder(
        b.h.shown(),
        {{{"OPS:>>   FloodMode: 0;  SpamBan: False;  RejoinBan: True;  MassLoadBan: True",
           colors::LightGreen}},
         {{"OPS:>>  RepeatBan: 1;  FastTalkBan: True;  IgnoreGuests: True;  SmartBan: True;  IPBan: False;  "
           "BotBan: False",
           colors::LightGreen}},
         {{"OPS:>>  EFP: 0;  Lockdown Access: 0; LoadMode: False (Upper): 0 (Lower): 0",
           colors::LightGreen}}}));
}

}  // namespace
}  // namespace quarvel::test
