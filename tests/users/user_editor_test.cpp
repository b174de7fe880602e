#include "users/user_editor.h"

#include <gtest/gtest.h>

#include "users_harness.h"

namespace quarvel {
inline void PrintTo(const UserRow& r, std::ostream* os) {
    *os << "{\"" << r.name << "\", \"" << r.access << "\", \"" << r.rank << "\"}";
}
}  // namespace quarvel

namespace quarvel::test {
namespace {

using colors::Orange;
using colors::Silver;

constexpr std::string_view kFile =
    "\"Bob\",100,\"D\",\"Chieftan\"\r\n"
    "\"ann\",-5,\"\",\"\"\r\n"
    "\"x*y@Azeroth\",32767,\"CD\",\"Peon\"\r\n";

struct EditorHarness : UsersHarness {
    EditorHarness() {
        loadFile(kFile);
        said();
    }
    // Opens an editor on the table as it is now.
    UserEditor open() const { return UserEditor(userRows(db.table())); }
    void save(const UserEditor& editor) { saveUserRows(editor.rowsToSave(), db, console); }
};

TEST(UserEditor, OpeningListsEveryUserThenSelectsABlankRow) {
    EditorHarness h;
    h.db.RemoveUser("ann");  // a blank slot between users is no row
    const UserEditor editor = h.open();
    EXPECT_EQ(
        editor.rows(),
        (std::vector<UserRow>{{"Bob", "100", "Chieftan"}, {"x*y@Azeroth", "32767", "Peon"}, {"", "", ""}}));
    EXPECT_EQ(editor.selected(), 2u);
    EXPECT_EQ(editor.field(UserField::Name), "");
}

TEST(UserEditor, SavingAtOnceKeepsEveryUserAndDropsTheBlankRow) {
    EditorHarness h;
    const UserEditor editor = h.open();
    h.save(editor);
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Users file saved (3 users)", Silver}}}));
    EXPECT_EQ(h.file(), kFile);
    // One position per row: the blank row's position stays blank for the next user.
    EXPECT_EQ(h.db.table().entries().size(), 4u);
    EXPECT_EQ(h.placement(), "1:Bob 2:ann 3:x*y@Azeroth");
    EXPECT_EQ(h.db.GetUserFlags("X*Y@azeroth"), "CD");
}

TEST(UserEditor, FieldsFollowTheSelectionAndWriteIntoIt) {
    EditorHarness h;
    UserEditor editor = h.open();
    editor.select(1);
    EXPECT_EQ(editor.field(UserField::Name), "ann");
    EXPECT_EQ(editor.field(UserField::Access), "-5");
    editor.setField(UserField::Rank, " Grunt ");
    editor.setField(UserField::Name, "");  // emptied: dropped on save
    editor.select(0);
    editor.setField(UserField::Access, "70abc");
    editor.select(3);
    editor.setField(UserField::Name, "newbie");
    editor.setField(UserField::Access, "2.5");  // halves go to even
    editor.select(99);
    EXPECT_EQ(editor.selected(), std::nullopt);
    editor.setField(UserField::Name, "lost");  // no row selected: written nowhere
    EXPECT_EQ(editor.field(UserField::Name), "");
    h.save(editor);
    EXPECT_EQ(h.placement(), "1:Bob 3:x*y@Azeroth 4:newbie");
    EXPECT_EQ(h.file(),
              "\"Bob\",70,\"D\",\"Chieftan\"\r\n"
              "\"x*y@Azeroth\",32767,\"CD\",\"Peon\"\r\n"
              "\"newbie\",2,\"\",\"\"\r\n");
    // The dropped row's position is the first blank slot, so the next user takes it.
    EXPECT_TRUE(h.db.SetUser("later", 1, "", ""));
    EXPECT_EQ(h.placement(), "1:Bob 2:later 3:x*y@Azeroth 4:newbie");
}

TEST(UserEditor, AddAndRemoveKeepOneRowSelected) {
    EditorHarness h;
    UserEditor editor = h.open();  // Bob, ann, x*y@Azeroth, blank
    editor.select(1);
    editor.removeUser();
    EXPECT_EQ(editor.selected(), 1u);  // the row that took ann's place
    EXPECT_EQ(editor.field(UserField::Name), "x*y@Azeroth");
    editor.select(2);
    editor.removeUser();  // the last row: nothing takes its place
    EXPECT_EQ(editor.selected(), std::nullopt);
    EXPECT_EQ(editor.field(UserField::Name), "");
    editor.removeUser();  // nothing selected: nothing removed
    EXPECT_EQ(editor.rows().size(), 2u);
    editor.addBlankUser();
    EXPECT_EQ(editor.rows().size(), 3u);
    EXPECT_EQ(editor.selected(), 2u);
    editor.select(0);
    editor.removeUser();
    editor.removeUser();
    editor.removeUser();
    EXPECT_TRUE(editor.rows().empty());
    EXPECT_EQ(editor.selected(), std::nullopt);
    h.save(editor);  // no rows: an empty file, and the table still takes new users
    EXPECT_EQ(h.file(), "");
    EXPECT_TRUE(h.db.SetUser("later", 1, "", ""));
    EXPECT_EQ(h.placement(), "1:later");
}

TEST(UserEditor, AccessIsTheLeadingNumberAndAValueThatDoesNotFitKeepsTheOldOne) {
    const struct {
        const char* name;
        const char* typed;
        int16_t saved;
        const char* refusal;  // the orange line, or ""
    } cases[] = {
        {"Bob", "70abc", 70, ""},
        {"Bob", "abc", 0, ""},
        {"Bob", "", 0, ""},
        {"Bob", " 42 ", 42, ""},
        {"Bob", "3.5", 4, ""},
        {"Bob", "-32768", -32768, ""},
        {"Bob", "32767.4", 32767, ""},
        {"Bob", "70000", 100, "User [Bob]: access 70000 does not fit, kept at 100"},
        {"BOB", "32767.5", 100, "User [BOB]: access 32767.5 does not fit, kept at 100"},
        {"Bob", "-40000x", 100, "User [Bob]: access -40000x does not fit, kept at 100"},
        {"Bob", "99999999999999999999", 100,
         "User [Bob]: access 99999999999999999999 does not fit, kept at 100"},
        {"stranger", "70000", 0, "User [stranger]: access 70000 does not fit, kept at 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.typed);
        EditorHarness h;
        UserEditor editor = h.open();
        editor.select(0);
        editor.setField(UserField::Name, c.name);
        editor.setField(UserField::Access, c.typed);
        h.save(editor);
        EXPECT_EQ(h.db.GetAccess(c.name), c.saved);
        std::vector<Line> expected;
        if (*c.refusal) expected.push_back({{c.refusal, Orange}});
        expected.push_back({{"Users file saved (3 users)", Silver}});
        EXPECT_EQ(h.said(), expected);
    }
}

TEST(UserEditor, FlagsStayWithTheNameWhateverItsCase) {
    EditorHarness h;
    UserEditor editor = h.open();
    editor.select(0);
    editor.setField(UserField::Name, "BOB");  // same user: keeps D
    editor.select(1);
    editor.setField(UserField::Name, "bob");  // a second row for him: the first counts, ann stays as she was
    editor.select(2);
    editor.setField(UserField::Name, "renamed");  // another name: no flags of its own
    editor.select(3);
    editor.setField(UserField::Name, "X*Y@AZEROTH");  // the renamed user's name, on a row of its own
    h.save(editor);
    EXPECT_EQ(h.said(),
              (std::vector<Line>{{{"User [bob] is listed twice; only the first row was saved.", Orange}},
                                 {{"Users file saved (4 users)", Silver}}}));
    EXPECT_EQ(h.file(),
              "\"BOB\",100,\"D\",\"Chieftan\"\r\n"
              "\"ann\",-5,\"\",\"\"\r\n"
              "\"renamed\",32767,\"\",\"Peon\"\r\n"
              "\"X*Y@AZEROTH\",0,\"CD\",\"\"\r\n");
    EXPECT_EQ(h.placement(), "1:BOB 2:ann 3:renamed 4:X*Y@AZEROTH");
}

// The window stays open while commands change the table: the save lays the owner's edits over the table
// as it is then, instead of the table he opened it on.
TEST(UserEditor, ChangesMadeWhileItWasOpenOutliveTheSave) {
    {
        EditorHarness h;
        UserEditor editor = h.open();
        ASSERT_TRUE(h.db.SetUser("Carol", 60, "C", ""));
        ASSERT_TRUE(h.db.SetUser("Bob", 90, "DC", "Default"));
        h.db.RemoveUser("ann");
        ASSERT_EQ(h.db.SetUserRank("x*y@Azeroth", "Grunt"),
                  "User [x*y@Azeroth] changed from: Peon to: Grunt");
        editor.select(0);
        editor.setField(UserField::Rank, "Elder");  // his rank is the owner's, his access the command's
        editor.select(2);
        editor.setField(UserField::Name, "x\"y");  // refused: the user stays as he is now
        editor.setField(UserField::Access, "5");
        h.save(editor);
        EXPECT_EQ(h.said(),
                  (std::vector<Line>{
                      {{"User [x\"y] not saved. Names, flags and ranks cannot contain a double quote "
                        "(\").",
                        Orange}},
                      {{"Users file saved (3 users)", Silver}}}));
        EXPECT_EQ(h.file(),
                  "\"Bob\",90,\"DC\",\"Elder\"\r\n"
                  "\"x*y@Azeroth\",32767,\"CD\",\"Grunt\"\r\n"
                  "\"Carol\",60,\"C\",\"\"\r\n");
        EXPECT_EQ(h.placement(),
                  "1:Bob 3:x*y@Azeroth 5:Carol");  // ann's row went; Carol comes after the rows
    }
    {
        EditorHarness h;
        UserEditor editor = h.open();
        editor.select(0);
        editor.removeUser();  // the owner's removal holds though a command changed Bob meanwhile
        ASSERT_TRUE(h.db.SetUser("Bob", 90, "D", ""));
        ASSERT_TRUE(h.db.SetUser("Carol", 60, "", ""));
        h.save(editor);
        EXPECT_EQ(h.placement(), "1:ann 2:x*y@Azeroth 5:Carol");
    }
}

TEST(UserEditor, TextsUsersTxtCannotHoldAreRefused) {
    EditorHarness h;
    UserEditor editor = h.open();
    editor.select(0);
    editor.setField(UserField::Rank, "a\",\"evil\",999,\"\",\"");  // would forge a user at the next load
    editor.select(3);
    editor.setField(UserField::Name, "new\"guy");
    editor.setField(UserField::Access, "999");
    h.save(editor);
    const std::string refusal = "Names, flags and ranks cannot contain a double quote (\").";
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"User [Bob]: rank not saved. " + refusal, Orange}},
                                           {{"User [new\"guy] not saved. " + refusal, Orange}},
                                           {{"Users file saved (3 users)", Silver}}}));
    EXPECT_EQ(h.file(), kFile);
}

}  // namespace
}  // namespace quarvel::test
