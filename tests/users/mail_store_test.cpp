/*
 * Drive a MailStore through MailHarness against byte-exact mail.dat images: `record` and
 * `mailFile` build the expected files, so most assertions compare whole files or fixed slices of
 * them. Each test calls load before using the store, and later calls work on what that load and
 * the store's own writes left. Failures are checked through the Orange console lines returned by
 * `said()` and through files that must stay unchanged. The clock reads 12-11 14:03:22, which is
 * the time stamped on each record the store writes in these tests.
 */
#include "users/mail_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/bytes.h"
#include "seen_mail_harness.h"

namespace quarvel::test {
namespace {

using colors::Orange;

// The tests count a record made with `read` as read, for example dave's "d1" gives CountUnreadMail
// 0.
std::string record(std::string_view to, std::string_view message, bool read = false) {
    // The 15-character time field keeps its trailing space, as the store writes it at offset 48.
    std::string r = encodeMailRecord(to, "Sender", "12-10 09:00:00 ", message);
    if (read) r.replace(kMailReadOffset, 2, "\xff\xff");
    return r;
}

// A mail.dat whose header states `header` (by default the records given).
std::string mailFile(const std::vector<std::string>& records, std::optional<int> header = std::nullopt) {
    // Header value is the record count plus one because the header block is record 1: three
    // records give 4, and no records give 1.
    std::string bytes = encodeMailHeader(1);
    bytes.replace(0, 2,
                  encodeInt16(static_cast<int16_t>(header.value_or(static_cast<int>(records.size()) + 1))));
    for (const std::string& r : records) bytes += r;
    return bytes;
}

TEST(SendMail, TheFirstMessageIsRecordTwoLaidOutAsStored) {
    MailHarness h;
    h.mail.load();
    ASSERT_TRUE(h.mail.SendMail("Bob", "Alice", "hello there"));
    const std::string file = h.box();
    // 600 bytes: one 300-byte header block plus the one 300-byte message.
    ASSERT_EQ(file.size(), 600u);
    // The header is a little-endian 16-bit value: 2 is stored as 02 00.
    EXPECT_EQ(Bytes(file.substr(0, 2)), Bytes(hexBytes("02 00")));
    EXPECT_EQ(Bytes(file.substr(2, 298)), Bytes(std::string(298, '\0')));
    const std::string_view r = std::string_view(file).substr(300);
    // Record layout as the checks below read it: 24 bytes recipient, 24 sender, 15 time, 200
    // message, all padded with spaces, then 37 zero bytes; 24+24+15+200+37 = 300.
    EXPECT_EQ(r.substr(0, 24), "Bob" + std::string(21, ' '));
    EXPECT_EQ(r.substr(24, 24), "Alice" + std::string(19, ' '));
    EXPECT_EQ(r.substr(48, 15), "12-11 14:03:22 ");
    EXPECT_EQ(r.substr(63, 200), "hello there" + std::string(189, ' '));
    EXPECT_EQ(Bytes(r.substr(263, 37)), Bytes(std::string(37, '\0')));
    // Matching ignores case: mail sent to "Bob" counts for "bob".
    EXPECT_EQ(h.mail.CountUnreadMail("bob"), 1);

    // Cut to 24 and 200: the long name no longer matches its owner, but the cut one does.
    const std::string longName(30, 'n');
    // 30-character name and 250-character message are stored cut to 24 and 200 characters.
    ASSERT_TRUE(h.mail.SendMail(longName, "Alice", std::string(250, 'm')));
    // Header now 3: the header block plus two messages.
    EXPECT_EQ(mailHeader(h.box()), 3);
    EXPECT_EQ(h.box().substr(600 + 63, 200), std::string(200, 'm'));
    EXPECT_EQ(h.mail.CountUnreadMail(longName), 0);
    EXPECT_EQ(h.mail.ReadInbox(longName), "No Messages.");
    EXPECT_EQ(h.mail.CountUnreadMail(std::string(24, 'n')), 1);
    EXPECT_TRUE(h.said().empty());
}

// A blank-padded "  BOB " is also bob's, so names are matched without case and without surrounding
// blanks.
TEST(Inbox, UnreadThenReadThenClearedLeavingOthersInOrder) {
    MailHarness h;
    h.dir.write("mail.dat",
                mailFile({record("bob", "one"), record("carol", "c1"), record("  BOB ", "two", true),
                          record("Bob", "three"), record("dave", "d1", true)}));
    h.mail.load();
    // "one" and "three" are unread; "two" was stored as read.
    EXPECT_EQ(h.mail.CountUnreadMail("bob"), 2);
    EXPECT_EQ(h.mail.CountUnreadMail("carol"), 1);
    EXPECT_EQ(h.mail.CountUnreadMail("dave"), 0);

    // An inbox with unread mail shows only the unread messages, in file order, and marks them
    // read, as the count of 0 that follows shows.
    EXPECT_EQ(h.mail.ReadInbox("BOB"),
              "You have 2 new(unread) messages.\r\nFrom: Sender Time: [12-10 09:00:00] one"
              "\r\nFrom: Sender Time: [12-10 09:00:00] three");
    EXPECT_EQ(h.mail.CountUnreadMail("bob"), 0);
    // With nothing unread, all three of bob's messages are shown in file order with the hint to
    // clear them.
    EXPECT_EQ(h.mail.ReadInbox("bob"),
              "You have 3 read messages.  You can clear these by using !clearmsgs"
              "\r\nFrom: Sender Time: [12-10 09:00:00] one\r\nFrom: Sender Time: [12-10 09:00:00] two"
              "\r\nFrom: Sender Time: [12-10 09:00:00] three");
    // Clearing rewrites the box without bob's messages; the rest keep their order and their read
    // marks, and the header drops to 3.
    EXPECT_EQ(h.mail.ClearReadMail("Bob"), "Cleared *3* read messages.");
    EXPECT_EQ(Bytes(h.box()), Bytes(mailFile({record("carol", "c1"), record("dave", "d1", true)})));
    EXPECT_EQ(h.mail.ReadInbox("bob"), "No Messages.");
    // A clear that finds nothing still answers, with a count of 0, rather than failing.
    EXPECT_EQ(h.mail.ClearReadMail("bob"), "Cleared *0* read messages.");
    EXPECT_EQ(h.mail.CountUnreadMail("carol"), 1);
    // The work file used during the clear is gone once it succeeds.
    EXPECT_FALSE(h.dir.exists("mail2.dat"));

    // The counts come from the file, not from what this store did.
    MailStore fresh{h.clock, h.console, h.folder};
    fresh.load();
    EXPECT_EQ(fresh.CountUnreadMail("carol"), 1);
    EXPECT_EQ(fresh.CountUnreadMail("bob"), 0);
    EXPECT_TRUE(h.said().empty());
}

TEST(ClearReadMail, ALeftOverWorkFileGoesAndAFailedClearKeepsEveryMessage) {
    MailHarness h;
    const std::string stored = mailFile({record("bob", "one", true), record("carol", "c1")});
    h.dir.write("mail.dat", stored);
    h.dir.write("mail2.dat", "stale half of an earlier clear");
    h.mail.load();
    // The work file cannot be written: mail.dat stays as it was.
    std::filesystem::create_directory(h.dir.path() / "mail2.dat.tmp");
    // std::nullopt is the failure answer; a successful clear always returns the count text.
    EXPECT_EQ(h.mail.ClearReadMail("bob"), std::nullopt);
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Error saving mail.dat: Path/File access error #75", Orange}}}));
    EXPECT_EQ(Bytes(h.box()), Bytes(stored));

    std::filesystem::remove(h.dir.path() / "mail2.dat.tmp");
    // A stale mail2.dat left over from earlier does not stop a later clear, which removes it.
    h.dir.write("mail2.dat", "stale half of an earlier clear");
    EXPECT_EQ(h.mail.ClearReadMail("bob"), "Cleared *1* read messages.");
    EXPECT_EQ(Bytes(h.box()), Bytes(mailFile({record("carol", "c1")})));
    EXPECT_FALSE(h.dir.exists("mail2.dat"));
}

// A mail box behind a link keeps its link: the clear lands on the file the link names.
TEST(ClearReadMail, AMailBoxBehindALinkIsClearedInPlace) {
    MailHarness h;
    h.dir.write("store/box.dat", mailFile({record("bob", "one", true), record("carol", "c1")}));
    // mail.dat is a relative link into store/.
    std::filesystem::create_symlink("store/box.dat", h.dir.path() / "mail.dat");
    h.mail.load();
    EXPECT_EQ(h.mail.ClearReadMail("bob"), "Cleared *1* read messages.");
    // The clear wrote through the link, so mail.dat is still a link and store/box.dat holds the
    // result.
    EXPECT_TRUE(std::filesystem::is_symlink(h.dir.path() / "mail.dat"));
    EXPECT_EQ(Bytes(h.dir.read("store/box.dat").value_or("")), Bytes(mailFile({record("carol", "c1")})));
    EXPECT_TRUE(h.said().empty());
}

TEST(SendMail, AFailedWriteIsReportedAndNotCounted) {
    MailHarness h;
    // A directory named mail.dat makes both reading and saving fail with error #75.
    std::filesystem::create_directory(h.dir.path() / "mail.dat");
    h.mail.load();
    EXPECT_FALSE(h.mail.SendMail("bob", "alice", "hi"));
    // Loading reports the read error; the refused send reports the save error and returns false.
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"!!Error in Mail Read!! #75 Path/File access error", Orange}},
                                           {{"Error saving mail.dat: Path/File access error #75", Orange}}}));
    EXPECT_EQ(h.mail.CountUnreadMail("bob"), 0);
    EXPECT_EQ(h.mail.ReadInbox("bob"), "No Messages.");
    // `said()` returns the lines since the previous check, so this is ReadInbox reporting the read
    // error again.
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"!!Error in Mail Read!! #75 Path/File access error", Orange}}}));
    EXPECT_EQ(h.mail.ClearReadMail("bob"), std::nullopt);
}

// A header wrapped below 1 or zeroed over stored messages: the box is damaged, and neither a send nor a
// clear writes over what it holds.
TEST(SendMail, ADamagedHeaderOverStoredMailIsNeverWrittenOver) {
    // A header of -32768, -3 or 0 over two stored records is reported at load as Overflow #6; the
    // store then refuses both writes and leaves the file byte for byte.
    for (const int header : {-32768, -3, 0}) {
        SCOPED_TRACE(header);
        MailHarness h;
        const std::string damaged = mailFile({record("bob", "one"), record("carol", "two")}, header);
        h.dir.write("mail.dat", damaged);
        h.mail.load();
        EXPECT_EQ(h.mail.CountUnreadMail("bob"), 0);
        EXPECT_FALSE(h.mail.SendMail("erin", "alice", "four"));
        EXPECT_EQ(h.mail.ClearReadMail("zed"), std::nullopt);
        EXPECT_EQ(Bytes(h.box()), Bytes(damaged));
        EXPECT_EQ(h.said(), (std::vector<Line>{{{"!!Error in Mail Read!! #6 Overflow", Orange}},
                                               {{"Error saving mail.dat: Overflow #6", Orange}},
                                               {{"Error saving mail.dat: Overflow #6", Orange}}}));
    }
}

TEST(SendMail, AFullBoxRefusesNewMail) {
    MailHarness h;
    // kMailLastRecord - 1 records put the header at kMailLastRecord, so the box has no free
    // record.
    std::vector<std::string> records(kMailLastRecord - 1, record("bob", "x", true));
    h.dir.write("mail.dat", mailFile(records));
    h.mail.load();
    EXPECT_FALSE(h.mail.SendMail("carol", "alice", "one too many"));
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Error saving mail.dat: Overflow #6", Orange}}}));
    EXPECT_EQ(mailHeader(h.box()), kMailLastRecord);
    // The file holds kMailLastRecord records of 300 bytes, the header block counted as one of
    // them.
    EXPECT_EQ(h.box().size(), static_cast<size_t>(kMailLastRecord) * kMailRecordSize);
    // Clearing makes room again.
    EXPECT_EQ(h.mail.ClearReadMail("bob"), "Cleared *32766* read messages.");
    EXPECT_TRUE(h.mail.SendMail("carol", "alice", "now it fits"));
    EXPECT_EQ(h.mail.CountUnreadMail("carol"), 1);
}

// Mail to many users: one block of records after the stored ones, counted at once; a box that cannot take
// them all takes none, so a half-sent mass mail never happens.
TEST(SendMails, AllRecordsFollowTheStoredOnesOrNoneWhenTheyDoNotFit) {
    MailHarness h;
    h.dir.write("mail.dat", mailFile({record("bob", "old")}));
    h.mail.load();
    ASSERT_TRUE(h.mail.SendMails({"Bob", "carol", "Dave"}, "Alice", "party at 8"));
    const std::string file = h.box();
    // Header 5: header block, one stored record and three new ones.
    EXPECT_EQ(mailHeader(file), 5);
    EXPECT_EQ(mailCount(file), 4u);
    const char* to[] = {"bob", "Bob", "carol", "Dave"};
    // The new records follow the stored one in the order given, with names kept as written.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(decodeMailRecord(mailRecordBytes(file, i)).To, to[i]);
    EXPECT_EQ(decodeMailRecord(mailRecordBytes(file, 3)),
              (MailRecord{"Dave", "Alice", "12-11 14:03:22", "party at 8", false}));
    // Both the stored "bob" and the new "Bob" count for bob.
    EXPECT_EQ(h.mail.CountUnreadMail("bob"), 2);
    EXPECT_EQ(h.mail.CountUnreadMail("dave"), 1);
    EXPECT_TRUE(h.said().empty());

    // Room for two more, three asked: nothing is written.
    MailHarness full;
    // kMailLastRecord - 3 records leave room for exactly two more.
    const std::vector<std::string> records(kMailLastRecord - 3, record("bob", "x", true));
    full.dir.write("mail.dat", mailFile(records));
    full.mail.load();
    EXPECT_FALSE(full.mail.SendMails({"a", "b", "c"}, "Alice", "hi"));
    EXPECT_EQ(full.said(), (std::vector<Line>{{{"Error saving mail.dat: Overflow #6", Orange}}}));
    EXPECT_EQ(Bytes(full.box()), Bytes(mailFile(records)));
    // Two fit and fill the box: the header reaches kMailLastRecord.
    EXPECT_TRUE(full.mail.SendMails({"a", "b"}, "Alice", "hi"));
    EXPECT_EQ(mailHeader(full.box()), kMailLastRecord);
}

TEST(MailFile, HostileFilesAreReadWithinTheirBytes) {
    const std::string two = record("bob", "a") + record("bob", "b");
    // Each case gives the bytes of mail.dat, bob's unread messages that load from it, and the
    // header after one more send.
    const struct {
        const char* situation;
        std::string file;
        int unread;  // bob's messages that load
        int headerAfterSend;
    } cases[] = {
        {"empty file", "", 0, 2},
        {"one byte", "\x05", 0, 2},
        {"half a header", std::string(150, '\x7f'), 0, 2},
        {"header only", mailFile({}), 0, 2},
        // A header below 1 over stored messages is a damaged box (ADamagedHeaderOverStoredMail...).
        {"header beyond the end", mailFile({record("bob", "a")}, 32767), 1, 3},
        {"truncated record", mailFile({record("bob", "a")}) + record("bob", "b").substr(0, 299), 1, 3},
        {"record beyond the header", mailFile({record("bob", "a")}) + record("bob", "b"), 1, 3},
        {"binary bytes", mailFile({std::string(300, '\xff'), std::string(300, '\0'), two.substr(0, 300)}), 1,
         5},
    };
    // Header beyond the end, a record cut to 299 bytes or a record past the header: only whole
    // records within both the header and the file load.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        MailHarness h;
        h.dir.write("mail.dat", c.file);
        h.mail.load();
        EXPECT_EQ(h.mail.CountUnreadMail("bob"), c.unread);
        const std::string inbox = h.mail.ReadInbox("bob");
        // The inbox opens with the unread count exactly when bob has unread mail that loaded.
        EXPECT_EQ(inbox.starts_with("You have " + std::to_string(c.unread) + " new"), c.unread > 0) << inbox;
        ASSERT_TRUE(h.mail.SendMail("bob", "alice", "new"));
        EXPECT_EQ(mailHeader(h.box()), c.headerAfterSend);
        EXPECT_EQ(h.mail.ReadInbox("bob"),
                  "You have 1 new(unread) messages.\r\nFrom: alice Time: [12-11 14:03:22] new");
        EXPECT_TRUE(h.mail.ClearReadMail("bob").has_value());
        // Left after the clear: header minus the header block, bob's old messages and his new one.
        // For "binary bytes": 5 - 1 - 1 - 1 = 2, the all-0xff and all-zero records.
        EXPECT_EQ(mailCount(h.box()), static_cast<size_t>(c.headerAfterSend) - 1 - c.unread - 1);
        EXPECT_TRUE(h.said().empty());
    }
}

}  // namespace
}  // namespace quarvel::test
