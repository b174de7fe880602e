/*
 * Shows the clan model as a two-column list: the name with its rank picture and tool tip, and the
 * status picture in the second column. refill() rebuilds every row from the model's items whenever
 * the listener calls arrive. The selected member is kept across a refill by the bytes of the name.
 * Popup entries act on the selected row, which is also the index into the model's items because
 * rows are added in that order. Pictures are read from resources on first use and cached by key.
 */
#include "ui/clan_list_view.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "core/text.h"
#include "ui/byte_text.h"
#include "ui/list_items.h"

// The pictures are compiled into the static ui library, whose loader the linker would otherwise drop.
static void loadMainIcons() { Q_INIT_RESOURCE(main_icons); }

namespace quarvel::ui {
namespace {}  // namespace

ClanListView::ClanListView(QWidget* parent) : QTreeWidget(parent) {
    // The resources are loaded before picture() looks for any file under ":/clan/".
    loadMainIcons();
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setIconSize(QSize(kIconSize, kIconSize));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The status column is the icon plus 8 pixels, 28 pixels in all, while the name column takes
    // the remaining width.
    header()->resizeSection(1, kIconSize + 8);
    QPalette black = palette();
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, Qt::white);
    setPalette(black);

    popup_ = new QMenu(this);
    // Each entry passes the selected row to its action. Nothing happens when no row is selected or
    // the action is empty.
    connect(popup_->addAction(QStringLiteral("WC3 Promote")), &QAction::triggered, this,
            [this] { run(actions_.promote); });
    connect(popup_->addAction(QStringLiteral("WC3 Demote")), &QAction::triggered, this,
            [this] { run(actions_.demote); });
    QMenu* web = popup_->addMenu(QStringLiteral("Web Profile"));
    connect(web->addAction(QStringLiteral("Reign of Chaos")), &QAction::triggered, this, [this] {
        // The wrapping lambda passed to run() is never empty, so webProfile is checked here
        // instead.
        if (actions_.webProfile) run([this](size_t row) { actions_.webProfile(row, Ladder::ReignOfChaos); });
    });
    connect(web->addAction(QStringLiteral("Frozen Throne")), &QAction::triggered, this, [this] {
        if (actions_.webProfile) run([this](size_t row) { actions_.webProfile(row, Ladder::FrozenThrone); });
    });
    connect(popup_->addAction(QStringLiteral("Remove from Clan")), &QAction::triggered, this,
            [this] { run(actions_.remove); });
}

QIcon ClanListView::picture(const std::string& key) {
    const auto found = pictures_.find(key);
    // Misses are cached as well: an unknown key stores a null icon, and the file check is not
    // repeated.
    if (found != pictures_.end()) return found->second;
    // For example, the key "Offline" is looked up as ":/clan/Offline.svg".
    const QString path = QStringLiteral(":/clan/") + QString::fromStdString(key) + QStringLiteral(".svg");
    QIcon icon = QFile::exists(path) ? svgIcon(path, kIconSize) : QIcon();
    pictures_.emplace(key, icon);
    return icon;
}

void ClanListView::setModel(const ClanListModel* model) {
    model_ = model;
    refill();
}

void ClanListView::clanListChanged() { refill(); }

void ClanListView::clanChatEntered(bool clanTab) {
    refill();
    // The list is rebuilt before the callback, so the callback sees the fresh rows.
    if (entered_) entered_(clanTab);
}

void ClanListView::refill() {
    // The selection follows its member across a refill, by the bytes of the name: names that are not UTF-8
    // stay apart.
    QByteArray selected;
    // A current item that is not selected counts as no selection.
    if (const QTreeWidgetItem* item = currentItem(); item && item->isSelected())
        selected = item->data(0, Qt::UserRole).toByteArray();
    clear();
    // With no model, the list simply stays empty.
    if (!model_) return;
    QList<QTreeWidgetItem*> rows;
    for (const ClanListItem& member : model_->items()) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, fromBytes(member.name));
        item->setData(0, Qt::UserRole, QByteArray::fromStdString(member.name));
        // Besides the text, the name column holds the exact name bytes under UserRole and the rank
        // under RankRole.
        item->setData(0, RankRole, QString::fromStdString(member.rank));
        item->setIcon(0, picture(member.rank));
        item->setToolTip(0, plainToolTip(fromBytes(member.toolTip())));
        item->setIcon(1, picture(clanStatusIcon(member.status)));
        item->setToolTip(1, plainToolTip(fromBytes(member.status)));
        rows.append(item);
    }
    addTopLevelItems(rows);
    for (QTreeWidgetItem* item : rows) {
        // When two members share the same bytes, the first matching row is the one selected.
        if (!selected.isEmpty() && item->data(0, Qt::UserRole).toByteArray() == selected) {
            setCurrentItem(item);
            break;
        }
    }
}

std::optional<size_t> ClanListView::selectedRow() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty()) return std::nullopt;
    // A selected item that is not top-level gives no row.
    const int row = indexOfTopLevelItem(items.first());
    if (row < 0) return std::nullopt;
    return static_cast<size_t>(row);
}

void ClanListView::run(const std::function<void(size_t)>& action) {
    const std::optional<size_t> row = selectedRow();
    if (action && row) action(*row);
}

void ClanListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    // The base class handles the release first. The popup opens on the right button's release, at
    // the pointer.
    if (event->button() == Qt::RightButton) showPopup(event->globalPosition().toPoint());
}

void ClanListView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse opens the popup on release; the menu key and Shift+F10 open it here.
    if (event->reason() != QContextMenuEvent::Keyboard) return;
    const QRect at = visualItemRect(currentItem());
    // Without a current item the rectangle is invalid, and the popup opens at the viewport's
    // top-left corner.
    showPopup(viewport()->mapToGlobal(at.isValid() ? at.center() : QPoint(0, 0)));
}

void ClanListView::showPopup(const QPoint& globalPos) { popup_->popup(globalPos); }

}  // namespace quarvel::ui
