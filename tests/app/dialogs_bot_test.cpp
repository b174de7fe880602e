// The profile and options windows' operations on a whole bot.
#include <gtest/gtest.h>

#include "bot_harness.h"
#include "core/colors.h"

namespace quarvel::test {
namespace {

using namespace colors;

// Saving options with RanksFile changed reads ranks.txt at once, after the settings are saved.
TEST(OptionsWindow, SavingTheRanksSwitchLoadsOrDropsRanksAtOnce) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\n");
    h.dir.write("ranks.txt", "{Peon|20|C|False|Hi}\r\n");
    h.bot.Load();
    h.view.lines.clear();

    // The fields start from the settings in force, so only the switched field differs.
    OptionsFields fields = optionsFieldsFrom(h.bot.settings());
    fields.RanksFile = true;
    h.bot.saveOptions(fields);
    EXPECT_TRUE(containsInOrder(
        h.shown(), {{{"Bot settings saved!", Silver}}, {{"Ranks file loaded (1 ranks)", Silver}}}));
    EXPECT_EQ(h.dir.read("settings.ini").value_or("").find("RanksFile=True") != std::string::npos, true);

    // Saved again unchanged, ranks.txt is not read again.
    h.view.lines.clear();
    // An unchanged save must neither read ranks.txt again nor pass a chat mode to the desktop.
    h.bot.saveOptions(fields);
    for (const std::string& text : h.view.texts()) EXPECT_EQ(text.find("Ranks"), std::string::npos) << text;
    EXPECT_TRUE(h.desktop.chatModes.empty());

    // Switching ChatWindow off in the dialog passes that mode to the desktop once and stores it in
    // the settings.
    fields.ChatWindow = false;
    h.bot.saveOptions(fields);
    EXPECT_EQ(h.desktop.chatModes, std::vector<bool>{false});
    EXPECT_FALSE(h.bot.settings().ChatWindow);
}

// With no profile named, the window offers the default profile name as its only item.
TEST(ProfileWindow, SaveMakesTheShownProfileTheOneInForce) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\n");
    h.bot.Load();
    auto w = h.bot.openProfileWindow();
    ASSERT_EQ(w.items, std::vector<std::string>{"Quarvel.ini"});
    w.fields.username = "bob";
    w.fields.password = "pw";
    w.fields.cdkey = "1234567890123";
    w.fields.server = "192.0.2.10";
    // product is an index into the product list, not a product code.
    w.fields.product = 0;
    w.fields.plugNo = true;
    w.fields.usebnls = true;
    // Saving writes the profile, names it in settings.ini and reloads it, filling in the default
    // trigger.
    h.bot.profileWindowSave(w);
    EXPECT_EQ(h.bot.settings().Profile, "Quarvel.ini");
    EXPECT_EQ(h.bot.config().username, "bob");
    EXPECT_EQ(h.bot.config().trigger, ".");
    EXPECT_TRUE(containsInOrder(h.shown(), {{{"Profile saved (Quarvel.ini)", Silver}},
                                            {{" (Config file editor)", Green}},
                                            {{"Config file loaded (profiles\\Quarvel.ini)", Silver}}}));

    // Another profile chosen in the window and then cancelled: the one settings.ini names is in force.
    w = h.bot.openProfileWindow();
    // Adding and selecting profiles in the window puts them in force for a while; selecting index
    // 0 again brings back the saved account.
    w.nameField = "Other";
    h.bot.profileWindowAdd(w);
    h.bot.profileWindowSelect(w, 1);
    w.fields.username = "other";
    h.bot.profileWindowSelect(w, 0);
    EXPECT_EQ(h.bot.config().username, "bob");
    h.bot.profileWindowSelect(w, 1);
    EXPECT_EQ(h.bot.config().username, "other");
    // Cancelling returns to the profile that settings.ini names, so the unsaved edit to Other is
    // dropped.
    h.bot.profileWindowCancel();
    EXPECT_EQ(h.bot.config().username, "bob");
}

}  // namespace
}  // namespace quarvel::test
