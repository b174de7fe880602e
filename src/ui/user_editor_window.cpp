/*
 * Edits a table of users as three side-by-side lists, one per column, with one line edit under
 * each, all kept in step with editor_, which holds the rows and the selected row. Each change goes
 * to editor_ first: a click selects there and showSelection copies that selection to all three
 * lists and fields, an edit writes the field there and updates one item, and add and remove
 * rebuild the lists through render. The lists share row heights and one scroll position so a row
 * reads straight across. Save hands editor_.rowsToSave() to the callback and accepts the dialog.
 */
#include "ui/user_editor_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <iterator>

#include "core/colors.h"
#include "core/text.h"
#include "ui/byte_text.h"
#include "ui/chat_view.h"

namespace quarvel::ui {
namespace {

// Column order: index(which) of each entry is its column, and kColumnChars and the titles array
// are read by that same index.
constexpr UserField kFields[] = {UserField::Name, UserField::Access, UserField::Rank};
// Width of each column in average characters, and the list height in rows.
constexpr int kColumnChars[] = {20, 9, 20};
constexpr int kVisibleRows = 16;
const QColor kHeaderBack(0x40, 0x40, 0x40);

// Column heading: bold, with its own background so it stands out above the lists.
QLabel* header(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, kHeaderBack);
    p.setColor(QPalette::WindowText, toQColor(colors::Green));
    label->setPalette(p);
    label->setAutoFillBackground(true);
    label->setContentsMargins(4, 1, 4, 1);
    return label;
}

}  // namespace

// The dialog deletes itself when closed.
UserEditorWindow::UserEditorWindow(std::vector<UserRow> rows, SaveRows save, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      editor_(std::move(rows)),
      save_(std::move(save)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("^^Quarvel^^ User/Rank List"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setAutoFillBackground(true);
    // Frames of their own: the style draws them darker than the window, which on black is no frame.
    setStyleSheet(
        QStringLiteral("QListWidget { background: black; color: %1; border: 1px solid %3; }"
                       "QLineEdit { background: black; color: %2; border: 1px solid %3; }")
            .arg(toQColor(colors::White).name(), toQColor(colors::Cyan).name(), kHeaderBack.name()));

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
    grid->setHorizontalSpacing(2);
    const QString titles[] = {QStringLiteral("User"), QStringLiteral("Access"), QStringLiteral("Rank")};
    // Font height plus 4 pixels sets the list's minimum height here and each item's size hint in
    // render, so a list is at least 16 rows tall.
    const int rowHeight = fontMetrics().height() + 4;
    for (UserField which : kFields) {
        const size_t i = index(which);
        // Header, list and field of a column are one width, whatever the list and field would ask for;
        // width the buttons need beyond the columns is shared out by the stretch.
        const int width = fontMetrics().averageCharWidth() * kColumnChars[i];
        grid->setColumnMinimumWidth(static_cast<int>(i), width);
        // Extra width is split in proportion to the character widths, 20 : 9 : 20.
        grid->setColumnStretch(static_cast<int>(i), kColumnChars[i]);
        QLabel* title = header(titles[i], this);
        grid->addWidget(title, 0, static_cast<int>(i));

        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // The Ignored horizontal policy keeps the list's own size hint from widening its column.
        list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        list->setMinimumHeight(rowHeight * kVisibleRows);
        // One scroll bar, on the right, moves all three lists.
        if (which != UserField::Rank) list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->installEventFilter(this);
        // A row change in any list selects that row through rowClicked, which then moves the other
        // two lists to it.
        connect(list, &QListWidget::currentRowChanged, this, &UserEditorWindow::rowClicked);
        // Double-clicking an entry moves the focus to the field under its column.
        connect(list, &QListWidget::itemDoubleClicked, this, [this, which] { field(which).setFocus(); });
        lists_[i] = list;
        grid->addWidget(list, 1, static_cast<int>(i));

        auto* edit = new QLineEdit(this);
        edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        edit->setObjectName(titles[i].toLower());
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this,
                [this, which](const QString& text) { fieldEdited(which, text); });
        fields_[i] = edit;
        grid->addWidget(edit, 2, static_cast<int>(i));
    }
    for (QListWidget* list : lists_) {
        // Scrolling one list scrolls the others to the same value; setValue with an unchanged
        // value emits nothing, so this does not loop.
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            for (QListWidget* other : lists_) other->verticalScrollBar()->setValue(value);
        });
    }

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Blank User"), this);
    auto* remove = new QPushButton(QStringLiteral("Remove User"), this);
    saveButton_ = new QPushButton(QStringLiteral("Save"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    saveButton_->setDefault(true);
    for (QPushButton* b : {add, remove, saveButton_, cancel}) buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 3);
    connect(add, &QPushButton::clicked, this, &UserEditorWindow::addBlankUser);
    connect(remove, &QPushButton::clicked, this, &UserEditorWindow::removeUser);
    connect(saveButton_, &QPushButton::clicked, this, &UserEditorWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QWidget* order[] = {lists_[0],  lists_[1], lists_[2], fields_[0],  fields_[1],
                        fields_[2], add,       remove,    saveButton_, cancel};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // render fills the lists from the initial rows and then shows editor_'s selection.
    render();
}

void UserEditorWindow::present() {
    show();
    raise();
    activateWindow();
    list(UserField::Name).setFocus();
}

void UserEditorWindow::render() {
    // rowClicked ignores calls while this is set.
    rendering_ = true;
    const int rowHeight = fontMetrics().height() + 4;
    for (UserField which : kFields) {
        QListWidget& l = list(which);
        const QSignalBlocker quiet(&l);
        l.clear();
        for (const UserRow& row : editor_.rows()) {
            // Creating the item with the list as parent adds it to the list; clear removed the
            // previous items.
            auto* item = new QListWidgetItem(fromBytes(fieldOf(row, which)), &l);
            // Empty texts would give shorter rows, and the three lists must line up.
            item->setSizeHint(QSize(1, rowHeight));
        }
    }
    rendering_ = false;
    showSelection();
}

void UserEditorWindow::showSelection() {
    const auto selected = editor_.selected();
    const int row = selected ? static_cast<int>(*selected) : -1;
    for (UserField which : kFields) {
        QListWidget& l = list(which);
        const QSignalBlocker quiet(&l);
        // Signals are blocked so moving all three lists does not re-enter rowClicked.
        l.setCurrentRow(row);
        if (row < 0) l.clearSelection();
        field(which).setText(fromBytes(editor_.field(which)));
    }
    // Line the other lists up with the one that moved.
    if (row >= 0)
        for (QListWidget* l : lists_) l->scrollToItem(l->item(row));
}

void UserEditorWindow::rowClicked(int row) {
    if (rendering_) return;
    // Row -1, no current row, clears the selection in editor_.
    editor_.select(row < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(row)));
    showSelection();
}

void UserEditorWindow::fieldEdited(UserField which, const QString& text) {
    const auto selected = editor_.selected();
    // With no selected row the typed text is not stored.
    if (!selected) return;
    editor_.setField(which, toBytes(text));
    // The item shows the value as editor_ stored it, read back from editor_ rather than taken from
    // the typed text; a missing item is skipped.
    if (QListWidgetItem* item = list(which).item(static_cast<int>(*selected)))
        item->setText(fromBytes(editor_.field(which)));
}

void UserEditorWindow::addBlankUser() {
    // editor_ changes the rows first, then render rebuilds all three lists from them.
    editor_.addBlankUser();
    render();
}

void UserEditorWindow::removeUser() {
    // Removal goes through editor_, then all three lists are rebuilt.
    editor_.removeUser();
    render();
}

void UserEditorWindow::save() {
    // Without a save callback the dialog still closes as accepted.
    if (save_) save_(editor_.rowsToSave());
    accept();
}

bool UserEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool inList = std::find(lists_.begin(), lists_.end(), watched) != lists_.end();
    // Delete or Backspace in any list removes a user; returning true consumes the key.
    if (inList && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        removeUser();
        return true;
    }
    // Enter in a field goes back to the user list instead of saving.
    const bool inField = std::find(fields_.begin(), fields_.end(), watched) != fields_.end();
    if (inField && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        list(UserField::Name).setFocus();
        return true;
    }
    // All other events take the default path.
    return QDialog::eventFilter(watched, event);
}

}  // namespace quarvel::ui
