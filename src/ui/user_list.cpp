/*
 * Builds the right-hand column: the heading label, a tab strip, the channel's user list, the clan
 * list and the user popup menu. Roster calls (insert, remove, setHeading) are not applied at once
 * but queued in pending_, and a single-shot timer applies the whole queue in order at most
 * kFrameMs after the first queued change. The popup items and the double-click read the selected
 * item's stored name bytes and pass them to the callbacks held in actions_. Switching tabs shows
 * exactly one of the two lists and rewrites the heading, while resetTabs rebuilds the strip under
 * the rebuildingTabs_ guard.
 */
#include "ui/user_list.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/text.h"
#include "ui/byte_text.h"
#include "ui/clan_list_view.h"
#include "ui/list_items.h"

// The pictures are compiled into the static ui library, whose loader the linker would otherwise drop.
static void loadRosterIcons() { Q_INIT_RESOURCE(roster_icons); }

namespace quarvel::ui {
namespace {

// Tabs are told apart by their text, so the Clan tab is added with this constant and tabChanged
// compares against the same one.
const QString kClanTab = QStringLiteral("Clan");

void blackList(QWidget* list) {
    QPalette black = list->palette();
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, Qt::white);
    list->setPalette(black);
}

}  // namespace

// pictures_ has one more slot than there are icons, so an icon number indexes it directly; slot 0
// stays unused because picture rejects indices below 1.
UserList::UserList(QWidget* parent) : QWidget(parent), pictures_(kRosterIconCount + 1) {
    loadRosterIcons();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    heading_ = new QLabel(QStringLiteral("Quarvel"), this);
    heading_->setObjectName(QStringLiteral("lblChannel"));
    heading_->setTextFormat(Qt::PlainText);
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setAutoFillBackground(true);
    QPalette navy = heading_->palette();
    navy.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    navy.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    heading_->setPalette(navy);
    layout->addWidget(heading_);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->setExpanding(true);
    tabs_->setDrawBase(false);
    tabs_->setFocusPolicy(Qt::TabFocus);
    QPalette dark = tabs_->palette();
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
        dark.setColor(role, QColor(0x20, 0x20, 0x20));
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, Qt::white);
    dark.setColor(QPalette::Light, QColor(0x60, 0x60, 0x60));
    dark.setColor(QPalette::Mid, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::Dark, QColor(0x10, 0x10, 0x10));
    tabs_->setPalette(dark);
    tabs_->addTab(QStringLiteral("Channel"));
    tabs_->addTab(kClanTab);
    layout->addWidget(tabs_);
    connect(tabs_, &QTabBar::currentChanged, this, &UserList::tabChanged);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("channelUsers"));
    list_->setIconSize(QSize(kIconSize, kIconSize));
    list_->setUniformItemSizes(true);
    // Reachable by Tab, so the popup works from the keyboard (the menu key, Shift+F10).
    list_->setFocusPolicy(Qt::StrongFocus);
    blackList(list_);
    layout->addWidget(list_, 1);
    // Mouse releases arrive at the viewport and keyboard context-menu events at the list itself,
    // so both need the filter.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    // The stored raw name bytes are passed on, not the displayed text; a null item or an unset
    // appendName does nothing.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item && actions_.appendName)
            actions_.appendName(item->data(NameBytesRole).toByteArray().toStdString());
    });

    clanList_ = new ClanListView(this);
    clanList_->setObjectName(QStringLiteral("lstClan"));
    layout->addWidget(clanList_, 1);
    clanList_->hide();
    // Entering chat rebuilds the tabs, with a Clan tab only when the callback says so.
    clanList_->setChatEnteredCallback([this](bool clanTab) { resetTabs(clanTab); });
    setTabOrder(tabs_, list_);
    setTabOrder(list_, clanList_);

    buildPopup();

    // The column keeps its width; a larger font than the design's widens it with the text.
    setFixedWidth(std::max(kWidth, fontMetrics().averageCharWidth() * 30));

    // Single-shot, and schedule only starts it when idle, so later changes never push the deadline
    // back: changes queued at 0 ms and 15 ms are both applied at 20 ms.
    frame_.setSingleShot(true);
    frame_.setInterval(kFrameMs);
    connect(&frame_, &QTimer::timeout, this, &UserList::flush);
}

void UserList::buildPopup() {
    popup_ = new QMenu(this);
    // Each console item builds its command from the selected name when it is triggered, using the
    // actions_ current at that moment.
    const auto command = [this](const QString& caption, UserPopupCommand item) {
        connect(popup_->addAction(caption), &QAction::triggered, this, [this, item] {
            onSelected([this, item](std::string name) {
                if (actions_.consoleCommand) actions_.consoleCommand(userPopupCommand(item, name));
            });
        });
    };
    // The callback is named by member pointer and read from actions_ only when the item fires, so
    // setActions after construction still takes effect.
    const auto byName = [this](QMenu* menu, const QString& caption,
                               std::function<void(std::string)> UserListActions::*action) {
        connect(menu->addAction(caption), &QAction::triggered, this,
                [this, action] { onSelected(actions_.*action); });
    };
    command(QStringLiteral("Ban"), UserPopupCommand::Ban);
    command(QStringLiteral("Kick"), UserPopupCommand::Kick);
    command(QStringLiteral("Squelch"), UserPopupCommand::Squelch);
    command(QStringLiteral("Unsquelch"), UserPopupCommand::Unsquelch);
    popup_->addSeparator();
    command(QStringLiteral("Safelist"), UserPopupCommand::Safelist);
    command(QStringLiteral("Shitlist"), UserPopupCommand::Shitlist);
    popup_->addSeparator();
    command(QStringLiteral("Designate"), UserPopupCommand::Designate);
    byName(popup_, QStringLiteral("Whisper"), &UserListActions::whisper);
    popup_->addSeparator();
    command(QStringLiteral("Whois"), UserPopupCommand::Whois);
    byName(popup_, QStringLiteral("WC3 Invite"), &UserListActions::wc3Invite);
    QMenu* web = popup_->addMenu(QStringLiteral("Web Profile"));
    // Both ladders share one handler shape and differ only in the Ladder value handed to
    // webProfile.
    for (const auto& [caption, ladder] : {std::pair{QStringLiteral("Reign Of Chaos"), Ladder::ReignOfChaos},
                                          std::pair{QStringLiteral("Frozen Throne"), Ladder::FrozenThrone}}) {
        connect(web->addAction(caption), &QAction::triggered, this, [this, ladder] {
            onSelected([this, ladder](std::string name) {
                if (actions_.webProfile) actions_.webProfile(std::move(name), ladder);
            });
        });
    }
    byName(popup_, QStringLiteral("Add to Friends List"), &UserListActions::addFriend);
}

std::optional<std::string> UserList::selectedName() const {
    const QList<QListWidgetItem*> items = list_->selectedItems();
    if (items.isEmpty()) return std::nullopt;
    return items.first()->data(NameBytesRole).toByteArray().toStdString();
}

// Does nothing when there is no action, no selected row or an empty name.
void UserList::onSelected(const std::function<void(std::string)>& action) {
    const std::optional<std::string> name = selectedName();
    if (action && name && !name->empty()) action(*name);
}

// A right-button release opens the popup but is still passed to the base filter, whereas a
// keyboard context-menu event is consumed. With no current item the rect is invalid, and the popup
// opens at the viewport's top-left corner.
bool UserList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        showPopup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    } else if (watched == list_ && event->type() == QEvent::ContextMenu &&
               static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The mouse opens the popup on release; the menu key and Shift+F10 open it here.
        const QRect at = list_->visualItemRect(list_->currentItem());
        showPopup(list_->viewport()->mapToGlobal(at.isValid() ? at.center() : QPoint(0, 0)));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UserList::showPopup(const QPoint& globalPos) { popup_->popup(globalPos); }

// Icons are loaded lazily and cached by index; any index outside 1 to kRosterIconCount yields a
// null icon and nothing is cached.
QIcon UserList::picture(int index) {
    if (index < 1 || index > kRosterIconCount) return {};
    QIcon& icon = pictures_[static_cast<size_t>(index)];
    if (icon.isNull()) icon = svgIcon(QStringLiteral(":/roster/%1.svg").arg(index), kIconSize);
    return icon;
}

void UserList::insert(size_t row, std::string_view text, int icon, std::string_view toolTip) {
    // The display text is converted for the screen, while the name keeps the original bytes for
    // the popup and double-click callbacks.
    pending_.push_back({false, row, fromBytes(text), std::string(text), icon, fromBytes(toolTip)});
    schedule();
}

void UserList::remove(size_t row) {
    pending_.push_back({true, row, {}, {}, 0, {}});
    schedule();
}

// Queued rows refer to the list as it was before clearing, so they are dropped and the list is
// emptied at once; a pending heading is kept.
void UserList::clear() {
    pending_.clear();
    list_->clear();
}

void UserList::setHeading(std::string_view text) {
    pendingHeading_ = fromBytes(text);
    schedule();
}

void UserList::schedule() {
    if (!frame_.isActive()) frame_.start();
}

// Stopping the timer lets the next change restart it. The queue is moved out and then cleared, so
// it is empty again whatever state the move left it in.
void UserList::flush() {
    frame_.stop();
    const std::vector<Pending> changes = std::move(pending_);
    pending_.clear();
    // Rows are those of the list as each change was made, so the changes go in order.
    for (const Pending& change : changes) apply(change);
    if (pendingHeading_) heading_->setText(*pendingHeading_);
    pendingHeading_.reset();
}

// Rows are checked against the list's current count: removing past the end is ignored, and
// inserting past the end appends, so an insert at row 7 into 3 rows lands at row 3.
void UserList::apply(const Pending& change) {
    const auto count = static_cast<size_t>(list_->count());
    if (change.remove) {
        if (change.row < count) delete list_->takeItem(static_cast<int>(change.row));
        return;
    }
    auto* item = new QListWidgetItem(picture(change.icon), change.text);
    item->setToolTip(plainToolTip(change.toolTip));
    item->setData(PlainToolTipRole, change.toolTip);
    item->setData(IconIndexRole, change.icon);
    item->setData(NameBytesRole, QByteArray::fromStdString(change.name));
    list_->insertItem(static_cast<int>(std::min(change.row, count)), item);
}

bool UserList::listShown() const { return list_->isVisibleTo(window()); }

// Calls made while resetTabs rebuilds the strip are ignored. Queued changes are flushed first so
// that a stale heading cannot replace the one set below.
void UserList::tabChanged(int index) {
    if (rebuildingTabs_) return;
    flush();  // a heading still pending must not overwrite the one set here
    list_->hide();
    clanList_->hide();
    if (index >= 0 && tabs_->tabText(index) == kClanTab) {
        clanList_->show();
        heading_->setText(QStringLiteral("Clan List"));
    } else {
        list_->show();
        if (channelHeading_) heading_->setText(fromBytes(channelHeading_()));
    }
}

// Removing tabs and setting the index emit currentChanged; the flag makes tabChanged ignore those,
// and the visibility is set directly afterwards. The heading is left unchanged.
void UserList::resetTabs(bool clanTab) {
    rebuildingTabs_ = true;
    while (tabs_->count() > 0) tabs_->removeTab(0);
    tabs_->addTab(QStringLiteral("Channel"));
    if (clanTab) tabs_->addTab(kClanTab);
    tabs_->setCurrentIndex(0);
    rebuildingTabs_ = false;
    clanList_->hide();
    list_->show();
}

// The same point size goes to both lists, so switching tabs keeps the text size.
void UserList::setListFontSize(int points) {
    for (QWidget* w : {static_cast<QWidget*>(list_), static_cast<QWidget*>(clanList_)}) {
        QFont f = w->font();
        f.setPointSize(points);
        w->setFont(f);
    }
}

}  // namespace quarvel::ui
