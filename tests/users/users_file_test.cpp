/*
 * Tests reading and writing of users.txt. readUsersFile turns bytes into records plus an optional
 * error, and the records completed before any error are kept. writeUsersFile turns table slots
 * into bytes plus a record count, and what it writes must read back the same. The load tests go
 * through the harness, where LoadUsers reports a single console line and fills the table.
 */
#include "users/users_file.h"

#include <gtest/gtest.h>

#include "fakes/bytes.h"
#include "users_harness.h"

namespace quarvel::test {
namespace {

using namespace std::string_literals;

// One reading case: the file bytes, the records expected before any stop, and the error expected,
// if any.
struct ReadCase {
    const char* situation;
    std::string file;
    std::vector<UserEntry> records;
    // Left empty when the whole file reads. When set, records still lists what completed first:
    // "record cut short" keeps a's record but not b's.
    std::optional<FileError> error;
};

TEST(ReadUsersFile, FieldRules) {
    // A record is any four fields in a row, so line ends do not end it. In "fields shifted by a
    // missing one", "b" becomes a's rank, and 2,"","" is only three fields, so the read ends with
    // kInputPastEnd.
    const ReadCase cases[] = {
        {"as written", "\"Bob\",100,\"D\",\"Chieftan\"\r\n", {{"Bob", 100, "D", "Chieftan"}}, {}},
        {"empty file", "", {}, {}},
        {"no line end at the end", "\"a\",1,\"\",\"r\"", {{"a", 1, "", "r"}}, {}},
        {"blank lines at the end", "\"a\",1,\"\",\"\"\r\n\r\n  \r\n", {{"a", 1, "", ""}}, {}},
        {"four fields a record, however spread over lines",
         "\"a\",1\r\n\"f\"\r\n\"r\",\"b\"\r\n2,\"\",\"\"\r\n",
         {{"a", 1, "f", "r"}, {"b", 2, "", ""}},
         {}},
        {"unquoted fields trimmed",
         "  bob  , 7 ,d ,  Grunt Leader \r\n",
         {{"bob", 7, "d", "Grunt Leader"}},
         {}},
        {"quoted fields keep blanks, commas and line ends",
         "\" a,b \",1,\"x\r\ny\",\"\"\r\n",
         {{" a,b ", 1, "x\r\ny", ""}},
         {}},
        {"text after a closing quote is dropped",
         "\"bob\"junk,1,\"\"  ,\"r\"x\r\n",
         {{"bob", 1, "", "r"}},
         {}},
        {"a blank line is an empty field",
         "\"a\",1,\"\"\r\n\r\n\"b\",2,\"\",\"\"\r\n",
         {{"a", 1, "", ""}, {"b", 2, "", ""}},
         {}},
        {"CR-only line ends",
         "\"a\",1,\"\",\"\"\r\"b\",2,\"\",\"\"\r",
         {{"a", 1, "", ""}, {"b", 2, "", ""}},
         {}},
        {"LF-only line ends",
         "\"a\",1,\"\",\"\"\n\"b\",2,\"\",\"\"\n",
         {{"a", 1, "", ""}, {"b", 2, "", ""}},
         {}},
        {"a trailing comma closes an empty last field", "\"a\",1,\"\",", {{"a", 1, "", ""}}, {}},
        {"empty name kept as a record", "\"\",5,\"\",\"\"\r\n", {{"", 5, "", ""}}, {}},
        {"empty access is 0", "\"a\",,\"\",\"\"\r\n", {{"a", 0, "", ""}}, {}},
        {"quoted access", "\"a\",\" 12 \",\"\",\"\"\r\n", {{"a", 12, "", ""}}, {}},
        {"fraction rounds half to even",
         "\"a\",12.5,\"\",\"\"\r\n\"b\",13.5,\"\",\"\"\r\n",
         {{"a", 12, "", ""}, {"b", 14, "", ""}},
         {}},
        {"16-bit limits",
         "\"a\",32767,\"\",\"\"\r\n\"b\",-32768,\"\",\"\"\r\n",
         {{"a", 32767, "", ""}, {"b", -32768, "", ""}},
         {}},
        {"record cut short", "\"a\",1,\"\",\"\"\r\n\"b\",2,\"\"\r\n", {{"a", 1, "", ""}}, kInputPastEnd},
        {"name alone", "\"a\"", {}, kInputPastEnd},
        {"unclosed quote", "\"a\",1,\"\",\"\"\r\n\"b,2,", {{"a", 1, "", ""}}, kInputPastEnd},
        {"a quote left open takes the next line",
         "\"a\",1,\"\",\"open\r\n\"b\",2,\"\",\"\"\r\n",
         {{"a", 1, "", "open\r\n"}},
         kInputPastEnd},
        {"access not a number",
         "\"a\",1,\"\",\"\"\r\n\"b\",x,\"\",\"\"\r\n",
         {{"a", 1, "", ""}},
         kTypeMismatch},
        {"access with trailing letters", "\"a\",12abc,\"\",\"\"\r\n", {}, kTypeMismatch},
        {"access above 16 bits", "\"a\",32768,\"\",\"\"\r\n", {}, kOverflow},
        {"access below 16 bits", "\"a\",-32769,\"\",\"\"\r\n", {}, kOverflow},
        {"access far out of range", "\"a\",123456789012345678901234567890,\"\",\"\"\r\n", {}, kOverflow},
        {"quote inside an unquoted name", "bo\"b,1,\"\",\"\"\r\n", {}, kTypeMismatch},
        {"fields shifted by a missing one",
         "\"a\",1,\"\"\r\n\"b\",2,\"\",\"\"\r\n",
         {{"a", 1, "", "b"}},
         kInputPastEnd},
    };
    // Each case reads on its own, and the trace names the failing situation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        const UsersFileContents read = readUsersFile(c.file);
        // Records and error are checked apart, so a case that stops early still checks what was
        // read before the stop.
        EXPECT_EQ(read.records, c.records);
        EXPECT_EQ(read.error, c.error);
    }
}

// Blank slots are skipped, and count counts only the records written: here 3 of 6 slots.
TEST(WriteUsersFile, NonBlankSlotsInOrder) {
    const std::vector<UserEntry> slots = {
        {}, {"Bob", 100, "D", "Chieftan"}, {}, {"x,y", -7, "", ""}, {"two\r\nlines", 0, "C", " r "}, {}};
    const UsersFileText text = writeUsersFile(slots);
    EXPECT_EQ(
        text.bytes,
        "\"Bob\",100,\"D\",\"Chieftan\"\r\n\"x,y\",-7,\"\",\"\"\r\n\"two\r\nlines\",0,\"C\",\" r \"\r\n");
    EXPECT_EQ(text.count, 3u);
    // Reading the bytes back must give slots 1, 3 and 4 in order with no error, which is the same
    // round trip the fuzz target checks.
    const UsersFileContents back = readUsersFile(text.bytes);
    EXPECT_EQ(back.records, (std::vector<UserEntry>{slots[1], slots[3], slots[4]}));
    EXPECT_FALSE(back.error);
}

// Files that must load without harm: the bot says what it found and keeps running. These rows also seed
// the fuzz target's corpus.
TEST(LoadUsers, OddFilesNeverCrash) {
    // 1 << 20 is 1,048,576 bytes of 'n'.
    const std::string hugeName(1 << 20, 'n');
    // message is the one console line expected. users counts the non-blank slots expected
    // afterwards. With 100000 commas, every four commas close four empty fields, so 25000 records
    // load, yet their names are empty and no user shows.
    const struct {
        const char* situation;
        std::string file;
        const char* message;
        size_t users;
    } cases[] = {
        {"NUL bytes", "\"a\0b\",1,\"\0\",\"\"\r\n\0,2,\0,\0"s, "Users file loaded (2 users)", 2},
        {"a lone quote", "\"", "Invalid users file: Input past end of file #62", 0},
        {"100 000 commas", std::string(100000, ','), "Users file loaded (25000 users)",
         0},  // all names empty
        {"access 32768", "\"a\",32768,\"\",\"\"", "Invalid users file: Overflow #6", 0},
        {"access -32769", "\"a\",-32769,\"\",\"\"", "Invalid users file: Overflow #6", 0},
        {"access 12abc", "\"a\",12abc,\"\",\"\"", "Invalid users file: Type mismatch #13", 0},
        {"CR-only line ends", "\"a\",1,\"\",\"\"\r\"b\",2,\"\",\"\"\r\r\r", "Users file loaded (2 users)", 2},
        {"a 1 MB name", "\"" + hugeName + "\",5,\"\",\"\"\r\n", "Users file loaded (1 users)", 1},
        {"a 1 MB unquoted name cut short", hugeName, "Invalid users file: Input past end of file #62", 0},
        {"200 000 blank lines", std::string(200000, '\n') + "\"a\"",
         "Invalid users file: Input past end of file #62", 0},
        {"high bytes", "\"\xC1\xFF\x63\xE9\",1,\"\",\"\"", "Users file loaded (1 users)", 1},
    };
    // A fresh harness for each case, so one file's users never carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        UsersHarness h;
        h.loadFile(c.file);
        const auto lines = h.said();
        // Each load, good or bad, must say exactly one line of one span.
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].size(), 1u);
        EXPECT_EQ(lines[0][0].text, c.message);
        size_t users = 0;
        // The table can hold blank slots, so only non-blank entries are counted as users.
        for (const UserEntry& e : h.db.table().entries()) users += e.blank() ? 0 : 1;
        EXPECT_EQ(users, c.users);
    }
}

}  // namespace
}  // namespace quarvel::test
