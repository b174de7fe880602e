// The main window's user list fed by the roster view: order, icons, tool tips and the heading, rendered
// offscreen and saved as a picture.
#include "ui/user_list.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QTextDocument>

#include "channel/roster_view.h"
#include "channel/user_flags.h"
#include "core/chat_state.h"
#include "ui/chat_view.h"
#include "ui/main_window.h"

using quarvel::ChatState;
using quarvel::RosterView;
using quarvel::ui::MainWindow;
using quarvel::ui::UserList;

namespace {

// One user as ChannelAdd takes it: the fields follow that call's arguments in order, and an empty
// tier, race or clan is passed as an empty string.
struct Joiner {
    const char* name;
    uint32_t flags;
    const char* product;
    const char* message;
    int32_t ping;
    const char* tier;
    const char* race;
    const char* clan;
};

// In arrival order, as the user-in-channel events bring them.
const Joiner kChannel[] = {
    {"Quarvel", quarvel::kFlagOperator, "CHAT", "[Chat Client]", 0, "", "", ""},
    {"alice", 0, "STAR", "[Starcraft(12 wins and 1500 rating on ladder)]", 31, "", "", ""},
    {"Broody", 0, "SEXP", "[Starcraft Broodwar(0 wins)]", 140, "", "", ""},
    {"grunt", 0, "WAR3", "[Warcraft III: Reign of Chaos  (Tauren Icon - Orc Tier:3), Level 12, Clan: ORC]",
     62, "3", "O", "ORC"},
    {"UndeadKing", 0, "WAR3", "[Warcraft III: Reign of Chaos  (Tichondrius Icon - Undead Tier:5)]", 75, "5",
     "U", ""},
    {"peasant", 0, "WAR3", "[Warcraft III: Reign of Chaos  (Peon Icon - Human Tier:1)]", 20, "1", "H", ""},
    {"Hunter", 0, "W3XP", "[Warcraft III: Frozen Throne  (Illidan Icon - Random Tier:6), Clan: <b>]", 47,
     "6", "R", "<b>"},
    {"rifle", 0, "W3XP", "[Warcraft III: Frozen Throne  (Rifleman Icon - Human Tier:2)]", 16, "2", "H", ""},
    {"keeper", 0, "W3XP", "[Warcraft III: Frozen Throne  (Keeper of the Grove Icon - Night Elves Tier:5)]",
     88, "5", "N", ""},
    {"felguard", 0, "W3XP", "[Warcraft III: Frozen Throne  (Felguard Icon - Tournament Tier:2)]", 9, "2", "T",
     ""},
    {"TempOp", quarvel::kFlagOperator, "W3XP", "[Warcraft III: Frozen Throne ][Ops]", 33, "4", "U", ""},
    {"d2char", 0, "D2DV", "[Diablo 2]", 210, "", "", ""},
    {"lord", 0, "D2XP", "[Diablo 2 Expansion]", 190, "", "", ""},
    {"oldtimer", 0, "W2BN", "[Warcraft II BNET Edition]", 300, "", "", ""},
    {"RealOp", quarvel::kFlagChannelOperator, "STAR", "[Starcraft(3 wins)]", 12, "", "", ""},
    {"muted", quarvel::kFlagSquelched, "STAR", "[Starcraft(0 wins)][Squelched]", 51, "", "", ""},
    {"chatter", 0, "CHAT", "[Chat Client]", 0, "", "", ""},
};

// What one row of the list must show: its text, the value under UserList::IconIndexRole and the
// plain tool tip.
struct Shown {
    QString name;
    int icon;
    QString toolTip;
};

// Rows from top to bottom. The three operator-flagged joiners come first, latest arrival on top
// (RealOp, TempOp, Quarvel). The rest keep arrival order, the squelched one included. A tool tip
// is "(ping ms) [product]", then "Clan: X" only when the clan is not empty, then the message; for
// example grunt gives "(62ms) [WAR3] Clan: ORC [...]".
const QList<Shown> kExpected = {
    {"RealOp", 1, "(12ms) [STAR] [Starcraft(3 wins)]"},
    {"TempOp", 1, "(33ms) [W3XP] [Warcraft III: Frozen Throne ][Ops]"},
    {"Quarvel", 1, "(0ms) [CHAT] [Chat Client]"},
    {"alice", 6, "(31ms) [STAR] [Starcraft(12 wins and 1500 rating on ladder)]"},
    {"Broody", 7, "(140ms) [SEXP] [Starcraft Broodwar(0 wins)]"},
    {"grunt", 20,
     "(62ms) [WAR3] Clan: ORC [Warcraft III: Reign of Chaos  (Tauren Icon - Orc Tier:3), Level 12, Clan: "
     "ORC]"},
    {"UndeadKing", 27, "(75ms) [WAR3] [Warcraft III: Reign of Chaos  (Tichondrius Icon - Undead Tier:5)]"},
    {"peasant", 11, "(20ms) [WAR3] [Warcraft III: Reign of Chaos  (Peon Icon - Human Tier:1)]"},
    {"Hunter", 51,
     "(47ms) [W3XP] Clan: <b> [Warcraft III: Frozen Throne  (Illidan Icon - Random Tier:6), Clan: <b>]"},
    {"rifle", 32, "(16ms) [W3XP] [Warcraft III: Frozen Throne  (Rifleman Icon - Human Tier:2)]"},
    {"keeper", 40,
     "(88ms) [W3XP] [Warcraft III: Frozen Throne  (Keeper of the Grove Icon - Night Elves Tier:5)]"},
    {"felguard", 52, "(9ms) [W3XP] [Warcraft III: Frozen Throne  (Felguard Icon - Tournament Tier:2)]"},
    {"d2char", 3, "(210ms) [D2DV] [Diablo 2]"},
    {"lord", 4, "(190ms) [D2XP] [Diablo 2 Expansion]"},
    {"oldtimer", 9, "(300ms) [W2BN] [Warcraft II BNET Edition]"},
    {"muted", 10, "(51ms) [STAR] [Starcraft(0 wins)][Squelched]"},
    {"chatter", 2, "(0ms) [CHAT] [Chat Client]"},
};

// What the tool tip shows: its rich text rendered back to plain text.
QString renderedToolTip(const QListWidgetItem& item) {
    // The tool tip is parsed as HTML. Hunter's clan "<b>" would vanish as a tag unless the list
    // escapes it, so matching the plain expected text checks the escaping.
    QTextDocument doc;
    doc.setHtml(item.toolTip());
    return doc.toPlainText();
}

// QUARVEL_TEST_OUTPUT names the folder for the pictures; without it the system temp folder is
// used, and it is created if missing.
QString outputDir() {
    const QString dir = qEnvironmentVariable("QUARVEL_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

class UserListTest : public QObject {
    Q_OBJECT

  private slots:
    // Seventeen joiners plus one repeated name go in; the list must hold seventeen rows in
    // kExpected's order, and the heading must count them.
    void mixedChannelShowsOperatorsOnTopWithIconsAndToolTips() {
        MainWindow window({1, 9, 0});
        ChatState chat;
        chat.CurrentChannel = "Op Quarvel";
        RosterView view(chat, window.userList());
        window.show();
        // Geometry and grab below are only meaningful once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        for (const Joiner& j : kChannel)
            view.ChannelAdd(j.name, j.flags, j.product, j.message, j.ping, j.tier, j.race, j.clan);
        // The repeat differs from "alice" only in case and carries an operator flag. The expected
        // rows show it changes nothing: the count stays 17 and alice keeps row 3, icon 6 and her
        // tool tip.
        view.ChannelAdd("ALICE", quarvel::kFlagOperator, "STAR", "", 0, "", "", "");  // already listed
        // The rows are read only after flush.
        window.userList().flush();

        QListWidget& list = window.userList().list();
        QCOMPARE(list.count(), kExpected.size());
        for (int row = 0; row < list.count(); ++row) {
            const QListWidgetItem& item = *list.item(row);
            const Shown& want = kExpected[row];
            QCOMPARE(item.text(), want.name);
            QCOMPARE(item.data(UserList::IconIndexRole).toInt(), want.icon);
            QCOMPARE(item.data(UserList::PlainToolTipRole).toString(), want.toolTip);
            // Both the stored plain text and the rich text rendered back must match the same
            // string.
            QCOMPARE(renderedToolTip(item), want.toolTip);
            QVERIFY(!item.icon().isNull());
        }
        // The heading is the channel name, two spaces and the row count in brackets.
        QCOMPARE(window.userList().heading().text(), QStringLiteral("Op Quarvel  [17]"));

        // The heading, and the list geometry, as they will be in the picture.
        const QRect listArea = window.userList().geometry();
        // The list sits wholly to the right of the chat view, at its fixed width.
        QVERIFY(listArea.left() > window.chatView().geometry().right());
        QCOMPARE(listArea.width(), UserList::kWidth);

        QVERIFY(window.grab().save(outputDir() + "/user_list.png"));

        // No flush follows the removal, so QTRY_COMPARE lets the event loop run until the count
        // drops to 16.
        view.ChannelDel("grunt");
        QTRY_COMPARE(list.count(), kExpected.size() - 1);
        // grunt was row 5, so the next row, UndeadKing, moves up into it.
        QCOMPARE(list.item(5)->text(), QStringLiteral("UndeadKing"));
        QCOMPARE(window.userList().heading().text(), QStringLiteral("Op Quarvel  [16]"));
    }

    // While the list is hidden, additions must leave the heading as set, without a count. Once the
    // list is shown, the next addition brings the count back, counting bob as well: 2.
    void headingKeepsStillWhileTheListIsHidden() {
        MainWindow window({1, 9, 0});
        ChatState chat;
        chat.CurrentChannel = "Clan TAB";
        RosterView view(chat, window.userList());
        window.show();
        view.setHeading("Clan TAB");
        window.userList().flush();
        // Passing false hides the list, as listShown confirms.
        window.applyChatWindowMode(false);
        QVERIFY(!window.userList().listShown());
        view.ChannelAdd("bob", 0, "STAR", "", 0, "", "", "");
        window.userList().flush();
        QCOMPARE(window.userList().heading().text(), QStringLiteral("Clan TAB"));
        window.applyChatWindowMode(true);
        QVERIFY(window.userList().listShown());
        view.ChannelAdd("eve", 0, "STAR", "", 0, "", "", "");
        window.userList().flush();
        QCOMPARE(window.userList().heading().text(), QStringLiteral("Clan TAB  [2]"));
    }

    // Every index from 1 to kRosterIconCount must give a non-empty, partly opaque picture unlike
    // all earlier ones. Indexes 0 and 66 must give a null icon.
    void everyIconIndexHasItsOwnPicture() {
        UserList list;
        QList<QImage> seen;
        // A sheet of all pictures, 13 a row in index order, enlarged three times for a reviewer's eye.
        constexpr int kCell = UserList::kIconSize + 4;
        QImage sheet(13 * kCell, 5 * kCell, QImage::Format_ARGB32);
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        for (int index = 1; index <= quarvel::kRosterIconCount; ++index) {
            const QImage image = list.picture(index).pixmap(UserList::kIconSize).toImage();
            // Index 14, for example, lands in column 0 of row 1: x = 2, y = kCell + 2.
            painter.drawImage((index - 1) % 13 * kCell + 2, (index - 1) / 13 * kCell + 2, image);
            QVERIFY2(!image.isNull(), qPrintable(QString::number(index)));
            // A missing or broken picture renders fully transparent.
            QVERIFY2(image.pixelColor(UserList::kIconSize / 2, 2).alpha() > 0,
                     qPrintable(QString::number(index)));
            // QImage equality compares pixels, so two indexes sharing one picture fail here.
            QVERIFY2(!seen.contains(image), qPrintable(QString::number(index)));
            seen.append(image);
        }
        painter.end();
        QVERIFY(sheet.scaled(sheet.size() * 3).save(outputDir() + "/roster_icons.png"));
        QVERIFY(list.picture(0).isNull());
        QVERIFY(list.picture(66).isNull());
    }
};

// QTEST_MAIN creates the application that the widgets need and runs each private slot as a test.
QTEST_MAIN(UserListTest)
#include "user_list_test.moc"
