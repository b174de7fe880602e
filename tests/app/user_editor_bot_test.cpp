// The user editor's operations on a whole bot: the rows it opens with and its save.
#include <gtest/gtest.h>

#include "bot_harness.h"
#include "core/colors.h"

namespace quarvel::test {
namespace {

using namespace colors;

TEST(UserEditor, OpensOnTheUsersAndSavesThemWithTheirFlags) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\n");
    h.dir.write("users.txt", "\"Bob\",100,\"D\",\"Chieftan\"\r\n\"ann\",20,\"C\",\"Peon\"\r\n");
    h.bot.Load();
    ASSERT_TRUE(h.bot.startupDone());

    std::vector<UserRow> rows = h.bot.userEditorRows();
    EXPECT_EQ(rows, (std::vector<UserRow>{{"Bob", "100", "Chieftan"}, {"ann", "20", "Peon"}}));
    rows[0].access = "90 (was 100)";
    rows[1].access = "40000";
    rows.push_back({"newbie", "10", " Grunt "});
    const size_t before = h.shown().size();
    h.bot.saveUserEditor(rows);
    const std::vector<Line> shown = h.shown();
    EXPECT_EQ(std::vector<Line>(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end()),
              (std::vector<Line>{{{"User [ann]: access 40000 does not fit, kept at 20", Orange}},
                                 {{"Users file saved (3 users)", Silver}}}));
    EXPECT_EQ(
        h.dir.read("users.txt"),
        "\"Bob\",90,\"D\",\"Chieftan\"\r\n\"ann\",20,\"C\",\"Peon\"\r\n\"newbie\",10,\"\",\"Grunt\"\r\n");
    // The bot answers from the new table at once.
    EXPECT_EQ(h.bot.userEditorRows().back(), (UserRow{"newbie", "10", "Grunt"}));
}

}  // namespace
}  // namespace quarvel::test
