/*
 * Drives the user editor window through mouse and key input. The window has three parallel lists
 * of names, access values and ranks, each with an edit field, plus a trailing blank row. Opened
 * builds the window on the heap with a save callback that records every row set it receives, then
 * presents it; the window deletes itself on save or cancel, which shows as the QPointer turning
 * null. Helpers read a column's texts, click a row at its visual centre and check that all three
 * lists select the same row, so each test can assert the shared selection, the fields and what the
 * save delivered.
 */
#include "ui/user_editor_window.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using quarvel::UserField;
using quarvel::UserRow;
using quarvel::ui::UserEditorWindow;

namespace {

// Bob's row knows the user it opened with, as rows from the user table do.
const std::vector<UserRow> kRows = {
    {"Bob", "100", "Chieftan", quarvel::UserEntry{"Bob", 100, "D", "Chieftan"}},
    {"ann", "-5", ""},
    {"Zo\xeb", "40", "Grunt"}};

// Fixed order of the three columns, used by shownRow and by the selection checks.
constexpr UserField kFields[] = {UserField::Name, UserField::Access, UserField::Rank};

QStringList column(const UserEditorWindow& w, UserField which) {
    QStringList texts;
    // Reads item texts from top to bottom, including the trailing blank row.
    for (int i = 0; i < w.list(which).count(); ++i) texts << w.list(which).item(i)->text();
    return texts;
}

// The window on the screen with the focus in it, as it opens from the menu.
struct Opened {
    std::vector<std::vector<UserRow>> saved;
    QPointer<UserEditorWindow> window;

    Opened() {
        window =
            new UserEditorWindow(kRows, [this](const std::vector<UserRow>& rows) { saved.push_back(rows); });
        window->present();
    }
    ~Opened() { delete window.data(); }
    UserEditorWindow& w() { return *window; }

    void click(UserField which, int row) {
        QListWidget& list = w().list(which);
        // Clicks in viewport coordinates at the centre of the row's rectangle, as a user would,
        // rather than setting the current row directly.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }
    // The row every list shows (-1: none), or -2 when the lists disagree.
    int shownRow() {
        // Example: current rows 2, 2, 2 give 2; rows 2, 2, 0 give -2; no selection in any list
        // gives -1.
        const int row = w().list(UserField::Name).currentRow();
        for (UserField which : kFields)
            if (w().list(which).currentRow() != row) return -2;
        return row;
    }
    QStringList fields() {
        return {w().field(UserField::Name).text(), w().field(UserField::Access).text(),
                w().field(UserField::Rank).text()};
    }
};

}  // namespace

class UserEditorWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void opensWithEveryUserAndABlankRowSelected() {
        Opened o;
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        QCOMPARE(o.w().windowTitle(), QString("^^Quarvel^^ User/Rank List"));
        // The three given rows are followed by one blank row at index 3, which starts out selected
        // with empty fields.
        QCOMPARE(column(o.w(), UserField::Name), QStringList({"Bob", "ann", QString::fromUtf8("Zoë"), ""}));
        QCOMPARE(column(o.w(), UserField::Access), QStringList({"100", "-5", "40", ""}));
        QCOMPARE(column(o.w(), UserField::Rank), QStringList({"Chieftan", "", "Grunt", ""}));
        QCOMPARE(o.shownRow(), 3);
        QCOMPARE(o.fields(), QStringList({"", "", ""}));
        QCOMPARE(QApplication::focusWidget(), &o.w().list(UserField::Name));
        QVERIFY(o.w().saveButton().isDefault());
        // Parallel rows line up, blank ones too.
        QListWidget& names = o.w().list(UserField::Name);
        QListWidget& ranks = o.w().list(UserField::Rank);
        // Comparing the row tops of two columns checks that blank cells keep the same height as
        // filled ones.
        QCOMPARE(names.visualItemRect(names.item(1)).top(), ranks.visualItemRect(ranks.item(1)).top());
        QCOMPARE(names.visualItemRect(names.item(3)).top(), ranks.visualItemRect(ranks.item(3)).top());
    }

    void fieldsFollowTheSelectionAndWriteIntoIt() {
        Opened o;
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        // Clicking any list selects the same row in all three and loads that row into the fields.
        o.click(UserField::Access, 2);
        QCOMPARE(o.shownRow(), 2);
        QCOMPARE(o.fields(), QStringList({QString::fromUtf8("Zoë"), "40", "Grunt"}));
        o.click(UserField::Rank, 0);
        QCOMPARE(o.shownRow(), 0);
        QCOMPARE(o.fields(), QStringList({"Bob", "100", "Chieftan"}));

        // Keys move the selection in all three lists as well.
        o.w().list(UserField::Name).setFocus();
        QTest::keyClick(&o.w().list(UserField::Name), Qt::Key_Down);
        QCOMPARE(o.shownRow(), 1);
        QCOMPARE(o.fields(), QStringList({"ann", "-5", ""}));

        QLineEdit& access = o.w().field(UserField::Access);
        access.setFocus();
        access.selectAll();
        // The access field takes any text: "70abc" replaces "-5" in both the list and the editor's
        // rows.
        QTest::keyClicks(&access, "70abc");
        QCOMPARE(o.w().list(UserField::Access).item(1)->text(), QString("70abc"));
        QCOMPARE(o.w().editor().rows()[1].access, "70abc");

        // Double-clicking a list goes to its field; Enter there goes back to the user list, unsaved.
        QListWidget& ranks = o.w().list(UserField::Rank);
        const QPoint third = ranks.visualItemRect(ranks.item(2)).center();
        QTest::mouseClick(ranks.viewport(), Qt::LeftButton, {}, third);
        // The click selects row 2 first, and the double click then moves focus to the rank field.
        QTest::mouseDClick(ranks.viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(QApplication::focusWidget(), &o.w().field(UserField::Rank));
        // Typing appends to the current text, so "Grunt" becomes "Grunt II" in the list straight
        // away.
        QTest::keyClicks(&o.w().field(UserField::Rank), " II");
        QCOMPARE(o.w().list(UserField::Rank).item(2)->text(), QString("Grunt II"));
        o.w().field(UserField::Name).setFocus();
        // Return in a field only moves focus back to the name list; nothing is saved and the
        // window stays open.
        QTest::keyClick(&o.w().field(UserField::Name), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), &o.w().list(UserField::Name));
        QVERIFY(o.saved.empty());
        QVERIFY(o.w().isVisible());
    }

    void deleteAndBackspaceInAListRemoveTheRow() {
        Opened o;
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        o.click(UserField::Rank, 1);
        // Deleting row 1 ("ann") removes it from all three lists, and the selection index stays at
        // 1, which is now Zoë's row.
        QTest::keyClick(&o.w().list(UserField::Rank), Qt::Key_Delete);
        QCOMPARE(column(o.w(), UserField::Name), QStringList({"Bob", QString::fromUtf8("Zoë"), ""}));
        QCOMPARE(o.shownRow(), 1);  // the row that took its place
        QCOMPARE(o.fields(), QStringList({QString::fromUtf8("Zoë"), "40", "Grunt"}));

        o.click(UserField::Name, 2);
        // Row 2 is now the trailing blank row; once it is removed no row is selected and the
        // fields are cleared.
        QTest::keyClick(&o.w().list(UserField::Name), Qt::Key_Backspace);  // the last row
        QCOMPARE(column(o.w(), UserField::Access), QStringList({"100", "40"}));
        QCOMPARE(o.shownRow(), -1);
        for (UserField which : kFields) QVERIFY(o.w().list(which).selectedItems().isEmpty());
        QCOMPARE(o.fields(), QStringList({"", "", ""}));
        QTest::keyClicks(&o.w().field(UserField::Name), "nobody");  // no row: written nowhere
        QCOMPARE(column(o.w(), UserField::Name), QStringList({"Bob", QString::fromUtf8("Zoë")}));
    }

    void buttonsAddRemoveAndSave() {
        Opened o;
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        auto button = [&](const QString& text) {
            for (QPushButton* b : o.w().findChildren<QPushButton*>())
                if (b->text() == text) return b;
            return static_cast<QPushButton*>(nullptr);
        };
        // Adding appends a new row after the existing blank one, at index 4, and selects it.
        QTest::mouseClick(button("Add Blank User"), Qt::LeftButton);
        QCOMPARE(o.w().list(UserField::Name).count(), 5);
        QCOMPARE(o.shownRow(), 4);
        QTest::keyClicks(&o.w().field(UserField::Name), "newbie");
        o.click(UserField::Name, 0);
        // Removing Bob keeps the selection at index 0, which is now ann's row.
        QTest::mouseClick(button("Remove User"), Qt::LeftButton);
        QCOMPARE(o.shownRow(), 0);

        QTest::mouseClick(&o.w().saveButton(), Qt::LeftButton);
        // Saving calls the callback exactly once with the edited rows.
        QCOMPARE(o.saved.size(), size_t{1});
        // Bob's row, removed, comes last and emptied, so that the save removes him.
        QCOMPARE(o.saved[0], (std::vector<UserRow>{
                                 {"ann", "-5", ""}, {"Zo\xeb", "40", "Grunt"}, {}, {"newbie", "", ""}, {}}));
        QVERIFY(o.saved[0].back().opened);
        QCOMPARE(o.saved[0].back().opened->Name, std::string("Bob"));
        // Saving also closes the window, which then deletes itself.
        QTRY_VERIFY(!o.window);  // closed and gone
    }

    void escapeCancelsAndEnterInAListSaves() {
        {
            Opened o;
            QVERIFY(QTest::qWaitForWindowActive(o.window));
            // Escape closes the window without calling the save callback.
            QTest::keyClick(&o.w().list(UserField::Name), Qt::Key_Escape);
            QTRY_VERIFY(!o.window);
            QVERIFY(o.saved.empty());
        }
        {
            Opened o;
            QVERIFY(QTest::qWaitForWindowActive(o.window));
            // Return in a list acts as a save: one callback, then the window closes.
            QTest::keyClick(&o.w().list(UserField::Name), Qt::Key_Return);
            QCOMPARE(o.saved.size(), size_t{1});
            QTRY_VERIFY(!o.window);
        }
    }
};

// Uses a full QApplication, because these tests show widgets and send them real input events.
QTEST_MAIN(UserEditorWindowTest)
#include "user_editor_window_test.moc"
