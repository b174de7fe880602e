// The last-seen list and the mail box inside the whole bot: sightings come from chat event packets and
// reach lastseen.txt with the owner's save; a joiner with unread mail is told by whisper.
#include <gtest/gtest.h>

#include "../bnet/connection_harness.h"
#include "bot_harness.h"
#include "users/mail_file.h"

namespace quarvel::test {
namespace {

using colors::Silver;

// Holds only what the bot needs to connect and enter chat: a RATS account, the server, home
// channel Home, no BNLS, and ! as the command trigger.
constexpr const char* kProfile =
    "[Config]\r\nusername=QuarvelBot\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=RATS\r\n"
    "server=10.0.0.1\r\nhome=Home\r\nusebnls=False\r\ntrigger=!\r\n";

std::string chatEvent(uint32_t id, std::string_view name, std::string_view text) {
    // Builds a 0x0F chat event packet: the caller's event id, zero flags, 40 in the third dword,
    // twelve zero bytes, then the name and text as null-terminated strings; chatEvent(5, "Talker",
    // "hello all") carries both strings after those 24 bytes.
    return bncs(0x0F, dword(id) + dword(0) + dword(40) + std::string(12, '\0') + nt(name) + nt(text));
}

struct ChannelBot {
    BotHarness h;

    // Files are written before Load reads them. After connecting, the 0x0A reply and the event
    // naming Home put the bot in chat. clearSent then drops the login traffic, so each test sees
    // only its own lines.
    explicit ChannelBot(const std::string& mailDat) {
        h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\n");
        h.dir.write("profiles/Main.ini", kProfile);
        // Talker has access 20 and Mumbler 19; the first test shows that only Talker reaches
        // lastseen.txt.
        h.dir.write("users.txt", "\"Talker\",20,\"\",\"\"\r\n\"Mumbler\",19,\"\",\"\"\r\n");
        h.dir.write("mail.dat", mailDat);
        writeStarcraftFiles(h.dir);
        h.bot.Load();
        h.bot.onMainWindowShown();
        h.bot.mnuConnect();
        h.bnet.injectConnected();
        h.bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("RATS") + nt("QuarvelBot")));
        h.bnet.injectData(chatEvent(7, "QuarvelBot", "Home"));
        h.bnet.clearSent();
    }
};

std::string mailFor(std::string_view to, int count) {
    // The header count is one more than the records; mailFor("joiner", 2) writes a header of 3,
    // then two records from Friend.
    std::string box = encodeMailHeader(count + 1);
    for (int i = 0; i < count; ++i) box += encodeMailRecord(to, "Friend", "12-10 09:00:00 ", "hi");
    return box;
}

TEST(SeenAndMailOnTheBot, ATalkerOfAccessTwentyIsInLastseenAfterTheOwnersSave) {
    ChannelBot b("");
    ASSERT_TRUE(b.h.bot.chat().ChatReady);
    b.h.bnet.injectData(chatEvent(5, "Talker", "hello all"));
    b.h.bnet.injectData(chatEvent(5, "Mumbler", "me too"));
    b.h.bot.mnuSaveAll();
    // The name is stored in lower case, and the time comes from the harness clock.
    EXPECT_EQ(b.h.dir.read("lastseen.txt"), "talker 2026-12-11 14:03:22\r\n");
    // The lastseen error appears first because the folder had no lastseen.txt when the bot loaded.
    EXPECT_TRUE(containsInOrder(b.h.shown(), {{{"Invalid lastseen file: #53 File not found", colors::Orange}},
                                              {{"Users file saved (2 users)", Silver}},
                                              {{"LastSeen file saved (1 users)", Silver}}}));
}

TEST(SeenAndMailOnTheBot, AJoinerWithUnreadMailIsToldByWhisper) {
    ChannelBot b(mailFor("joiner", 2));
    // The mail is addressed to "joiner", yet the whisper goes to Joiner as that name appears in
    // chat. Stranger has no mail, so no whisper goes to that name.
    b.h.bnet.injectData(chatEvent(2, "Joiner", "RATS 0 0 0 0 0 0 0 0 RATS"));
    b.h.bnet.injectData(chatEvent(2, "Stranger", "RATS 0 0 0 0 0 0 0 0 RATS"));
    // Thirty seconds let the queued whisper leave the send queue.
    b.h.clock.advance(30000);
    EXPECT_EQ(b.h.chatLines(),
              std::vector<std::string>{"/w Joiner You have *2* new messages.  Type !inbox to read."});
}

}  // namespace
}  // namespace quarvel::test
