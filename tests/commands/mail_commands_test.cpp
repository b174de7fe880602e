// The mail commands behind the parser: what mail.dat holds afterwards, the forced whispers, and the counts
// of mailall and accessmail.
#include <gtest/gtest.h>

#include <filesystem>

#include "user_mail_harness.h"

namespace quarvel::test {
namespace {

using colors::Orange;

// Keeps only the To field of each stored record, in file order, so a test can compare who got mail
// and in what order.
std::vector<std::string> recipients(const std::vector<MailRecord>& mails) {
    std::vector<std::string> out;
    for (const MailRecord& m : mails) out.push_back(m.To);
    return out;
}

TEST(MailCommands, MailStoresTheRestOfTheLineAndAnswersByWhisper) {
    UserMailHarness h;
    // The stored message is the rest of the line exactly as typed, double space included, and the
    // sender is the speaker.
    EXPECT_EQ(h.say("Friend", "!mail bob hello there, how  are you today?"),
              Lines{"/w Friend BotMail sent to bob@1"});
    ASSERT_EQ(h.mails().size(), 1u);
    EXPECT_EQ(h.mails()[0],
              (MailRecord{"bob", "Friend", "12-11 14:03:22", "hello there, how  are you today?"}));

    EXPECT_EQ(h.say("bob", "!inbox"),
              (Lines{"/w bob You have 1 new(unread) messages.@1",
                     "/w bob From: Friend Time: [12-11 14:03:22] hello there, how  are you today?@1"}));
    // !mail with neither a name nor a text answers nothing.
    EXPECT_EQ(h.say("Friend", "!mail"), Lines{});
}

TEST(MailCommands, MailToOneselfArrives) {
    UserMailHarness h;
    EXPECT_EQ(h.answer("Friend", "!mail friend note to self"), "/w Friend BotMail sent to friend");
    EXPECT_EQ(h.say("Friend", "!inbox"),
              (Lines{"/w Friend You have 1 new(unread) messages.@1",
                     "/w Friend From: Friend Time: [12-11 14:03:22] note to self@1"}));
}

TEST(MailCommands, AMailNotStoredIsNotReportedAsSent) {
    UserMailHarness h;
    // A directory named mail.dat makes the save fail: the speaker gets no "sent" whisper, and the
    // console shows the Orange error line instead.
    std::filesystem::create_directory(h.dir.path() / "mail.dat");
    const std::vector<Line> failed = {{{"Error saving mail.dat: Path/File access error #75", Orange}}};
    EXPECT_EQ(h.say("Friend", "!mail bob hi"), Lines{});
    EXPECT_EQ(h.said(), failed);
    // One line for the whole round: the other users' mail would fail the same way.
    EXPECT_EQ(h.say("Owner", "!mailall hi"), Lines{});
    EXPECT_EQ(h.said(), failed);
    EXPECT_EQ(h.say("Owner", "!accessmail 10 hi"), Lines{});
    EXPECT_EQ(h.said(), failed);
}

TEST(MailCommands, InboxAndClearAreWhisperedAndQuietWhenThereIsNothing) {
    UserMailHarness h;
    EXPECT_EQ(h.say("Friend", "!inbox"), Lines{});
    EXPECT_EQ(h.say("Friend", "!clear"), Lines{"/w Friend Cleared *0* read messages.@1"});
    EXPECT_EQ(h.say("Guest", "!clearmsgs"), Lines{});

    // SendMail takes the recipient first and the sender second: Guest gets two mails from Friend,
    // and Friend gets one from Owner.
    ASSERT_TRUE(h.mail.SendMail("Guest", "Friend", "one"));
    ASSERT_TRUE(h.mail.SendMail("Guest", "Friend", "two"));
    ASSERT_TRUE(h.mail.SendMail("Friend", "Owner", "other"));
    EXPECT_EQ(h.say("Guest", "!inbox").size(), 3u);
    // The first !inbox, three lines long, marked Guest's two mails as read, so the second one
    // shows them as read and points to !clearmsgs.
    EXPECT_EQ(h.say("Guest", "!inbox"),
              (Lines{"/w Guest You have 2 read messages.  You can clear these by using !clearmsgs@1",
                     "/w Guest From: Friend Time: [12-11 14:03:22] one@1",
                     "/w Guest From: Friend Time: [12-11 14:03:22] two@1"}));
    EXPECT_EQ(h.say("Guest", "!clear"), Lines{"/w Guest Cleared *2* read messages.@1"});
    // Clearing removed only Guest's read mail; the mail to Friend stays.
    EXPECT_EQ(recipients(h.mails()), Lines{"Friend"});
}

TEST(MailCommands, MailallWritesToEveryUserInTableOrder) {
    UserMailHarness h;
    // With Peer removed, the recipients are the remaining users in the order of the user table,
    // each getting the text as typed.
    h.db.RemoveUser("Peer");
    EXPECT_EQ(h.answer("Owner", "!mailall Meeting at  nine"), "BotMail sent to all users.");
    EXPECT_EQ(recipients(h.mails()), (Lines{"Owner", "Boss", "Mod", "Low", "Friend"}));
    for (const MailRecord& m : h.mails()) EXPECT_EQ(m.Message, "Meeting at  nine");
}

TEST(MailCommands, AccessmailWritesToTheUsersStrictlyAbove) {
    UserMailHarness h;
    // Edge, added at 51, is last in the table and so gets the last mail.
    h.db.SetUser("Edge", 51, "", "");
    EXPECT_EQ(h.answer("Owner", "!accessmail 50 Ops meeting"), "BotMail sent to all users with 50+ access");
    EXPECT_EQ(recipients(h.mails()), (Lines{"Owner", "Boss", "Mod", "Peer", "Edge"}));
    EXPECT_EQ(h.mails()[0].Message, "Ops meeting");
    EXPECT_EQ(h.mails()[0].From, "Owner");

    // A level of zero, a negative level, a word, or no level at all makes !accessmail answer
    // nothing and store nothing.
    for (const char* line : {"!accessmail 0 hi", "!accessmail -5 hi", "!accessmail many hi", "!accessmail"})
        EXPECT_EQ(h.say("Owner", line), Lines{}) << line;
    EXPECT_EQ(h.mails().size(), 5u);
    // 1000 is answered all the same, yet the count of stored mails stays at five.
    EXPECT_EQ(h.answer("Owner", "!accessmail 1000 hi"), "BotMail sent to all users with 1000+ access");
    EXPECT_EQ(h.mails().size(), 5u);
}

}  // namespace
}  // namespace quarvel::test
