// The right-hand column of the main window: the user list's popup and double-click, the tab strip with its
// heading, and the clan list with its icons, order, tool tips and popup.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>

#include "channel/roster_view.h"
#include "clan/clan_list.h"
#include "core/chat_state.h"
#include "ui/clan_list_view.h"
#include "ui/main_window.h"
#include "ui/user_list.h"

using quarvel::ChatState;
using quarvel::ClanListItem;
using quarvel::ClanListModel;
using quarvel::Ladder;
using quarvel::RosterView;
using quarvel::ui::ClanListView;
using quarvel::ui::MainWindow;
using quarvel::ui::MainWindowActions;

namespace {

// Walks a slash-separated caption path through nested menus: for "Web Profile/Frozen Throne" it
// finds the "Web Profile" action, steps into its submenu, then returns the "Frozen Throne" action.
// If two actions share a caption, the last one wins, because the inner loop keeps overwriting
// found. Returns null when a step is missing or a middle step has no submenu.
QAction* item(QMenu& menu, const QString& path) {
    QMenu* at = &menu;
    const QStringList parts = path.split('/');
    for (int i = 0; i < parts.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : at->actions())
            if (a->text() == parts[i]) found = a;
        if (!found) return nullptr;
        if (i + 1 == parts.size()) return found;
        at = found->menu();
        if (!at) return nullptr;
    }
    return nullptr;
}

// Any ladder other than ReignOfChaos prints as "TFT", so the recorded strings tell only these two
// apart.
QString ladderName(Ladder ladder) { return ladder == Ladder::ReignOfChaos ? "RoC" : "TFT"; }

// Tool tips are HTML, so this parses one and returns its plain text, letting tests compare what a
// reader sees. An escaped "&lt;b&gt;" comes back as "<b>".
QString rendered(const QString& toolTip) {
    QTextDocument doc;
    doc.setHtml(toolTip);
    return doc.toPlainText();
}

// A window whose user list holds three users of "Op Bots", rendered from the roster view model, and whose
// clan list follows a clan list model.
struct ChannelWindow {
    // Members are initialised in declaration order, so window exists before view takes its user
    // list and before clan binds to window.clanList(). Moving window below them would hand out
    // references to an object not yet built.
    MainWindow window{{1, 9, 0}};
    ChatState chat;
    RosterView view{chat, window.userList()};
    ClanListModel model;
    ClanListView& clan = window.clanList();
    // Every action callback appends one line here, so a test compares this list to learn which
    // action ran and with what argument.
    QStringList ran;

    ChannelWindow() {
        chat.CurrentChannel = "Op Bots";
        MainWindowActions a;
        // The callbacks capture this, so a ChannelWindow must stay where it was built. fromLatin1
        // turns each byte into one character, which is why a UTF-8 name shows up later as its raw
        // bytes.
        a.consoleCommand = [this](std::string c) { ran << QString::fromLatin1(c); };
        a.wc3Invite = [this](std::string n) { ran << "invite " + QString::fromLatin1(n); };
        a.webProfile = [this](std::string n, Ladder l) {
            ran << ladderName(l) + " " + QString::fromLatin1(n);
        };
        a.addFriend = [this](std::string n) { ran << "friend " + QString::fromLatin1(n); };
        // The heading callback asks the roster view, so the tab strip can bring back the channel
        // heading with its count when the Channel tab is chosen again.
        a.channelHeading = [this] { return view.countHeading(); };
        a.clanPromote = [this](size_t row) { ran << QString("promote %1").arg(row); };
        a.clanDemote = [this](size_t row) { ran << QString("demote %1").arg(row); };
        a.clanRemove = [this](size_t row) { ran << QString("remove %1").arg(row); };
        a.clanWebProfile = [this](size_t row, Ladder l) { ran << ladderName(l) + QString(" %1").arg(row); };
        window.setActions(a);
        // The window is shown before users are added, so later mouse tests get real item
        // rectangles.
        window.show();
        view.setHeading("Op Bots");
        view.ChannelAdd("Quarvel", 0x02, "CHAT", "", 0, "", "", "");
        view.ChannelAdd("alice", 0, "STAR", "", 31, "", "", "");
        // A Warcraft III name in UTF-8 keeps its bytes through the list.
        view.ChannelAdd("j\xC3\xBCrgen@Azeroth", 0, "W3XP", "", 40, "2", "H", "");
        // Pending roster changes are flushed into the widget before any test reads or selects
        // rows, as the tab test also does after each add and delete.
        window.userList().flush();
        // The model reports changes to the view as its listener, and the view reads from the
        // model; with both links set, fill and UpdateClanMember show in the tree at once.
        model.setListener(&clan);
        clan.setModel(&model);
    }
    // Clears the listener link first, so the model holds no pointer to the view while the members
    // are torn down.
    ~ChannelWindow() { model.setListener(nullptr); }
    QListWidget& users() { return window.userList().list(); }
    void select(int row) { users().setCurrentRow(row); }
};

}  // namespace

class MainWindowListsTest : public QObject {
    Q_OBJECT

  private slots:
    // First compares the popup's captions and separators in order, then runs every item against a
    // selected row.
    void userPopupActsOnTheSelectedUser() {
        ChannelWindow w;
        QMenu& popup = w.window.userList().popup();
        QStringList outline;
        for (QAction* a : popup.actions()) outline << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(outline, QStringList({"Ban", "Kick", "Squelch", "Unsquelch", "-", "Safelist", "Shitlist",
                                       "-", "Designate", "Whisper", "-", "Whois", "WC3 Invite", "Web Profile",
                                       "Add to Friends List"}));

        item(popup, "Ban")->trigger();  // nobody selected: nothing
        QVERIFY(w.ran.isEmpty());

        // Row 1 holds alice and row 2 the third user added, as the expected strings below confirm.
        w.select(1);
        const QList<QPair<QString, QString>> cases = {
            {"Ban", "/ban alice"},
            {"Kick", "/kick alice"},
            {"Squelch", "/squelch alice"},
            {"Unsquelch", "/unsquelch alice"},
            {"Safelist", "/safeadd alice"},
            {"Shitlist", "/shitlist alice"},
            {"Designate", "/designate alice"},
            {"Whois", "/whois alice"},
            {"WC3 Invite", "invite alice"},
            {"Web Profile/Reign Of Chaos", "RoC alice"},
            {"Web Profile/Frozen Throne", "TFT alice"},
            {"Add to Friends List", "friend alice"},
        };
        // ran is cleared before each case, so it must then hold exactly one entry. Console items
        // arrive as the slash command followed by the selected name.
        for (const auto& [caption, expected] : cases) {
            w.ran.clear();
            QAction* action = item(popup, caption);
            QVERIFY2(action, qPrintable(caption));
            action->trigger();
            QCOMPARE(w.ran, QStringList{expected});
        }

        w.select(2);
        w.ran.clear();
        item(popup, "Web Profile/Frozen Throne")->trigger();
        QCOMPARE(w.ran,
                 QStringList{QString::fromLatin1("TFT j\xC3\xBCrgen@Azeroth")});  // the bytes as received
    }

    // Whisper puts "/w <name> " in front of whatever is already typed and moves the cursor to the
    // end.
    void whisperAndDoubleClickFillTheInputLine() {
        ChannelWindow w;
        w.window.inputLine().setText("hello");
        w.select(1);
        item(w.window.userList().popup(), "Whisper")->trigger();
        QCOMPARE(w.window.inputLine().text(), QString("/w alice hello"));
        QCOMPARE(w.window.inputLine().cursorPosition(), w.window.inputLine().text().size());

        w.window.inputLine().setText("hi ");
        QListWidget& users = w.users();
        const QRect at = users.visualItemRect(users.item(0));
        // The single click makes row 0 current. The double click then adds its name after the
        // existing "hi ", giving "hi Quarvel" with the cursor at 10: three characters plus seven.
        QTest::mouseClick(users.viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(users.viewport(), Qt::LeftButton, {}, at.center());
        QCOMPARE(w.window.inputLine().text(), QString("hi Quarvel"));
        QCOMPARE(w.window.inputLine().cursorPosition(), 10);
    }

    void rightButtonReleaseOpensThePopup() {
        ChannelWindow w;
        QListWidget& users = w.users();
        const QPoint at = users.visualItemRect(users.item(1)).center();
        // The popup opens on release, not on press: right after the press it must still be hidden.
        QTest::mousePress(users.viewport(), Qt::RightButton, {}, at);
        QVERIFY(!w.window.userList().popup().isVisible());
        QTest::mouseRelease(users.viewport(), Qt::RightButton, {}, at);
        // QTRY_VERIFY keeps running the event loop until the popup shows or the wait times out.
        QTRY_VERIFY(w.window.userList().popup().isVisible());
        // The right-button release also makes the row under the pointer current, so the popup acts
        // on that user.
        QCOMPARE(users.currentRow(), 1);
        w.window.userList().popup().close();
    }

    void tabStripSwitchesTheListsAndTheHeading() {
        ChannelWindow w;
        auto& column = w.window.userList();
        // The heading is the channel name, two spaces, then the user count in brackets: three
        // users give "Op Bots  [3]".
        QCOMPARE(column.heading().text(), QString("Op Bots  [3]"));
        QCOMPARE(column.tabs().count(), 2);
        QCOMPARE(column.tabs().tabText(0), QString("Channel"));
        QCOMPARE(column.tabs().tabText(1), QString("Clan"));

        // Choosing tab 1 hides the user list, shows the clan list, sets the fixed heading "Clan
        // List", and makes listShown() report false.
        column.tabs().setCurrentIndex(1);
        QCOMPARE(column.heading().text(), QString("Clan List"));
        QVERIFY(column.list().isHidden());
        QVERIFY(!column.clanList().isHidden());
        QVERIFY(!column.listShown());
        // While the clan list shows, a change of the channel leaves the heading alone.
        w.view.ChannelAdd("bob", 0, "STAR", "", 0, "", "", "");
        column.flush();
        QCOMPARE(column.heading().text(), QString("Clan List"));
        // The extra user is removed again so the count reads 3 when the Channel tab comes back.
        w.view.ChannelDel("bob");
        column.flush();

        column.tabs().setCurrentIndex(0);
        QCOMPARE(column.heading().text(), QString("Op Bots  [3]"));
        QVERIFY(!column.list().isHidden());
        QVERIFY(column.clanList().isHidden());

        // Entering chat rebuilds the strip; only a Warcraft III bot gets the clan's tab.
        column.tabs().setCurrentIndex(1);
        // enterChat(false) leaves a single tab and brings the user list back into view, even
        // though tab 1 was current. enterChat(true) restores two tabs with index 0 selected.
        w.model.enterChat(false);
        QCOMPARE(column.tabs().count(), 1);
        QVERIFY(!column.list().isHidden());
        QVERIFY(column.clanList().isHidden());
        w.model.enterChat(true);
        QCOMPARE(column.tabs().count(), 2);
        QCOMPARE(column.tabs().currentIndex(), 0);
    }

    void clanListShowsTheModelWithItsPicturesAndFollowsItsChanges() {
        ChannelWindow w;
        ClanListModel& model = w.model;
        ClanListView& clan = w.clan;
        // fill receives members in mixed order, but the tree lists them by rank, Chieftan first
        // and the probation rank last, as the expected names show. The tree's row numbers match
        // the model's items() index.
        model.fill({{"peon1", "Peon", "Offline"},
                    {"sham", "Shaman", "In Channel"},
                    {"<b>grunt</b>", "Grunt", "Online"},
                    {"boss", "Chieftan", "In Public Game"},
                    {"newbie", "Peon(Probation Period)", "Online"}});
        const QStringList names = {"boss", "sham", "<b>grunt</b>", "peon1", "newbie"};
        QCOMPARE(clan.topLevelItemCount(), names.size());
        for (int row = 0; row < names.size(); ++row) {
            QTreeWidgetItem* it = clan.topLevelItem(row);
            QCOMPARE(it->text(0), names[row]);
            QVERIFY2(!it->icon(0).isNull(), qPrintable(names[row]));
            QVERIFY2(!it->icon(1).isNull(), qPrintable(names[row]));
            // Each row's tool tips render to the model item's toolTip() and status, so the view
            // escapes any markup in names; row 2, whose name contains tags, shows this.
            QCOMPARE(rendered(it->toolTip(0)), QString::fromStdString(model.items()[row].toolTip()));
            QCOMPARE(rendered(it->toolTip(1)), QString::fromStdString(model.items()[row].status));
            QCOMPARE(it->data(0, ClanListView::RankRole).toString(),
                     QString::fromStdString(model.items()[row].rank));
        }
        // Row 2's tool tip reads status, " - ", name, the rank in parentheses, and a trailing
        // space.
        QCOMPARE(rendered(clan.topLevelItem(2)->toolTip(0)), QString("Online - <b>grunt</b> (Grunt) "));
        // Seven pictures of our own, each different.
        QList<QImage> pictures;
        // All five ranks and the two statuses Online and Offline must give a non-null picture at
        // kIconSize, and no two of these seven images may be equal.
        for (const char* key :
             {"Chieftan", "Shaman", "Grunt", "Peon", "Peon(Probation Period)", "Online", "Offline"}) {
            const QImage image = clan.picture(key).pixmap(ClanListView::kIconSize).toImage();
            QVERIFY2(!image.isNull(), key);
            QVERIFY2(!pictures.contains(image), key);
            pictures << image;
        }
        // An unknown key gives a null icon rather than some default picture.
        QVERIFY(clan.picture("?Rank").isNull());

        // A change of one member shows at once; the selection stays with its member.
        clan.setCurrentItem(clan.topLevelItem(3));
        model.UpdateClanMember("sham", "", "");
        QCOMPARE(clan.topLevelItemCount(), 4);
        QCOMPARE(clan.topLevelItem(2)->text(0), QString("peon1"));
        QCOMPARE(clan.selectedRow(), std::optional<size_t>(2));
    }

    void clanListSelectionFollowsTheMembersBytes() {
        // Two names that differ only in bytes that are not UTF-8 are two members.
        ChannelWindow w;
        // The first update keeps the selection on row 1. The second removes a member, so the count
        // drops from three to two while the selected member ends at row 1.
        w.model.fill({{"a\xE9", "Grunt", "Online"}, {"a\xE8", "Grunt", "Online"}, {"a\xFF", "Grunt", "Online"}});
        w.clan.setCurrentItem(w.clan.topLevelItem(1));
        w.model.UpdateClanMember("a\xE9", "Grunt", "Offline");
        QCOMPARE(w.clan.selectedRow(), std::optional<size_t>(1));
        w.clan.setCurrentItem(w.clan.topLevelItem(2));
        w.model.UpdateClanMember("a\xE8", "", "");
        QCOMPARE(w.clan.topLevelItemCount(), 2);
        QCOMPARE(w.clan.selectedRow(), std::optional<size_t>(1));
    }

    // Clan popup items pass the selected row index, not a name, to their callbacks.
    void clanPopupActsOnTheSelectedMember() {
        ChannelWindow w;
        ClanListModel& model = w.model;
        ClanListView& clan = w.clan;
        model.fill({{"boss", "Chieftan", "Online"}, {"sham", "Shaman", "Online"}});
        QStringList outline;
        for (QAction* a : clan.popup().actions()) outline << a->text();
        QCOMPARE(outline, QStringList({"WC3 Promote", "WC3 Demote", "Web Profile", "Remove from Clan"}));

        item(clan.popup(), "WC3 Promote")->trigger();  // nothing selected
        QVERIFY(w.ran.isEmpty());
        clan.setCurrentItem(clan.topLevelItem(1));
        // All five items run against row 1, so each records one entry in order. Here the submenu
        // caption is "Reign of Chaos", with a lower-case "of", unlike the user popup's "Reign Of
        // Chaos".
        for (const char* caption : {"WC3 Promote", "WC3 Demote", "Web Profile/Reign of Chaos",
                                    "Web Profile/Frozen Throne", "Remove from Clan"})
            item(clan.popup(), caption)->trigger();
        QCOMPARE(w.ran, QStringList({"promote 1", "demote 1", "RoC 1", "TFT 1", "remove 1"}));

        // The clan tab is made current so the tree is visible and its items have real rectangles
        // for the click.
        w.window.userList().tabs().setCurrentIndex(1);
        const QPoint at = clan.visualItemRect(clan.topLevelItem(0)).center();
        // A full right-button click on row 0 opens the popup and moves the selection to that row.
        QTest::mouseClick(clan.viewport(), Qt::RightButton, {}, at);
        QTRY_VERIFY(clan.popup().isVisible());
        QCOMPARE(clan.selectedRow(), std::optional<size_t>(0));
        clan.popup().close();
    }
};

QTEST_MAIN(MainWindowListsTest)
#include "main_window_lists_test.moc"
