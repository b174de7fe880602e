// Pictures of the main window as an owner sees it: chatting with a full user list and a coloured console,
// reduced to the operations-only bar, and showing the clan list. Saved under <build>/screenshots.
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "channel/roster_view.h"
#include "channel/user_flags.h"
#include "clan/clan_list.h"
#include "core/chat_state.h"
#include "core/colors.h"
#include "screenshot.h"
#include "ui/chat_view.h"
#include "ui/clan_list_view.h"
#include "ui/input_line_box.h"
#include "ui/main_window.h"
#include "ui/user_list.h"

namespace colors = quarvel::colors;
using quarvel::Color;

namespace {

// One coloured run of a console line; each line is its runs in order.
struct Segment {
    const char* text;
    Color color;
};

// A morning in the channel, one console line per row, time stamps first.
const std::vector<std::vector<Segment>> kConsole = {
    {{"Welcome to Quarvel by The-Zint.", colors::Green},
     {" (Beta Version) ", colors::Yellow},
     {"// v1. 9.0 // (Tamsel Edition)", colors::Silver}},
    {{"Bot settings loaded!", colors::Silver}},
    {{"To hide the bot, or to show it again press ", colors::Green},
     {"Ctrl + Shift + H", colors::Yellow},
     {".", colors::Green}},
    {{"Config file loaded (profiles\\Main.ini)", colors::Silver}},
    {{"Users file loaded (12 users)", colors::Silver}},
    {{"BNET: Connecting...", colors::Cyan}},
    {{"[Hash] Local version check passed", colors::Yellow}},
    {{"BNET: Logon successful!", colors::Green}},
    {{">>Joined Channel: Op Bots", colors::Red}},
    {{"Total connection time: 2 seconds.", colors::White}},
    {{">> ", colors::Red},
     {"alice", colors::Silver},
     {" (31ms)", colors::Silver},
     {" has joined the channel. ", colors::Red}},
    {{"<alice> ", colors::Yellow}, {"morning all, anyone up for a 2v2?", colors::White}},
    {{"<grunt> ", colors::Yellow}, {"!seen peasant", colors::White}},
    {{"<Quarvel> ", colors::Cyan}, {"peasant was last seen 2026-12-11 09:14:02", colors::White}},
    {{"<From: rifle> ", colors::Yellow}, {"can you unban my friend?", colors::Silver}},
    {{"[Bot] Done Entering Channel-Sweep into BotQue", colors::LightGreen}},
    {{"Join/Leave Messages Disabled", colors::Magenta}},
    {{"Error saving banlist.txt: Permission denied #70", colors::Orange}},
};

// One user's fields as passed to RosterView::ChannelAdd; the two ChannelAdd arguments not held
// here are passed as empty strings.
struct Joiner {
    const char* name;
    uint32_t flags;
    const char* product;
    int32_t ping;
    const char* tier;
    const char* race;
};

// Twelve users with mixed products, pings and flags; the heading check later expects the count 12.
const Joiner kChannel[] = {
    {"Quarvel", quarvel::kFlagOperator, "CHAT", 0, "", ""},
    {"alice", 0, "STAR", 31, "", ""},
    {"Broody", 0, "SEXP", 140, "", ""},
    {"grunt", 0, "WAR3", 62, "3", "O"},
    {"peasant", 0, "WAR3", 20, "1", "H"},
    {"Hunter", 0, "W3XP", 47, "6", "R"},
    {"rifle", 0, "W3XP", 16, "2", "H"},
    {"keeper", 0, "W3XP", 88, "5", "N"},
    {"d2char", 0, "D2XP", 210, "", ""},
    {"oldtimer", 0, "W2BN", 300, "", ""},
    {"RealOp", quarvel::kFlagChannelOperator, "STAR", 12, "", ""},
    {"muted", quarvel::kFlagSquelched, "STAR", 51, "", ""},
};

}  // namespace

class MainWindowScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    // One window is captured in three states in turn: chatting with the user list, the clan tab,
    // then operations-only. Each step starts from the state the one before it left.
    void mainWindowInItsThreeLooks() {
        quarvel::ui::MainWindow window({1, 9, 0});
        quarvel::ChatState chat;
        chat.CurrentChannel = "Op Bots";
        quarvel::RosterView roster(chat, window.userList());
        quarvel::ClanListModel clan;
        // Model and view are linked both ways before fill so the clan rows appear, and the
        // listener is cleared again at the end of the test.
        clan.setListener(&window.clanList());
        window.clanList().setModel(&clan);
        window.setWindowTitle(std::string("Quarvel (Connected) - [RATS]Quarvel@ useast"));

        for (const auto& line : kConsole) {
            // Each console row is written as a time stamp, its runs, then CRLF to end the line.
            // The last argument, 8, is passed unchanged to every append.
            window.chatView().append("[09:41:07] ", colors::White, 8);
            for (const Segment& s : line) window.chatView().append(s.text, s.color, 8);
            window.chatView().append("\r\n", colors::White, 8);
        }
        // flush() moves the appended runs into the view before any picture is taken.
        window.chatView().flush();
        roster.setHeading("Op Bots");
        for (const Joiner& j : kChannel)
            roster.ChannelAdd(j.name, j.flags, j.product, "", j.ping, j.tier, j.race, "");
        window.userList().flush();
        window.show();
        // Waiting for the window to be exposed means the grab shows painted content.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The line is cleared once just after start; the owner's typing comes after that.
        QTest::qWait(quarvel::ui::InputLineBox::kRestDelayMs * 2);
        window.inputLine().setText("/w alice sure, give me a minute");
        QVERIFY(quarvel::test::saveScreenshot(window, "main_window_chat"));
        // Twelve users give the heading "Op Bots  [12]".
        QCOMPARE(window.userList().heading().text(), QString("Op Bots  [12]"));

        // enterChat(true) builds the two-tab strip, so tab index 1 exists for the clan list.
        clan.enterChat(true);
        clan.fill({{"Chief", "Chieftan", "Online"},
                   {"Elder", "Shaman", "In Channel"},
                   {"Ember", "Shaman", "Offline"},
                   {"grunt", "Grunt", "In Public Game"},
                   {"Ranger", "Grunt", "Offline"},
                   {"peasant", "Peon", "Online"},
                   {"Quarvel", "Peon", "In Channel"},
                   {"newcomer", "Peon(Probation Period)", "Offline"}});
        window.userList().tabs().setCurrentIndex(1);
        QVERIFY(quarvel::test::saveScreenshot(window, "main_window_clan_list"));
        // All eight members given to fill show as rows.
        QCOMPARE(window.clanList().topLevelItemCount(), 8);

        // The operations-only picture comes last, since applyChatWindowMode(false) hides the chat
        // view and the input and shrinks the window to its bar.
        window.applyChatWindowMode(false);
        QVERIFY(quarvel::test::saveScreenshot(window, "main_window_ops_only"));
        clan.setListener(nullptr);
    }
};

QTEST_MAIN(MainWindowScreenshotTest)
#include "main_window_screenshot_test.moc"
