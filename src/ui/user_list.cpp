#include "ui/user_list.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/text.h"

// The pictures are compiled into the static ui library, whose loader the linker would otherwise drop.
static void loadRosterIcons() { Q_INIT_RESOURCE(roster_icons); }

namespace quarvel::ui {
namespace {

QString fromBytes(std::string_view bytes) { return QString::fromUtf8(toDisplayUtf8(bytes)); }

// Tool tips guess rich text from the text itself, and names and clan tags come from other users; the
// text is escaped and kept in one unwrapped line, blanks as they are.
QString plainToolTip(const QString& text) {
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QPixmap drawSvg(const QString& path, int size) {
    QSvgRenderer renderer(path);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    if (!renderer.isValid()) return pixmap;
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

}  // namespace

UserList::UserList(QWidget* parent) : QWidget(parent), pictures_(kRosterIconCount + 1) {
    loadRosterIcons();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    heading_ = new QLabel(QStringLiteral("Quarvel"), this);
    heading_->setTextFormat(Qt::PlainText);
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setAutoFillBackground(true);
    QPalette navy = heading_->palette();
    navy.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    navy.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    heading_->setPalette(navy);
    layout->addWidget(heading_);

    list_ = new QListWidget(this);
    list_->setIconSize(QSize(kIconSize, kIconSize));
    list_->setUniformItemSizes(true);
    list_->setFocusPolicy(Qt::ClickFocus);
    QPalette black = list_->palette();
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, Qt::white);
    list_->setPalette(black);
    layout->addWidget(list_, 1);

    setFixedWidth(kWidth);

    frame_.setSingleShot(true);
    frame_.setInterval(kFrameMs);
    connect(&frame_, &QTimer::timeout, this, &UserList::flush);
}

QIcon UserList::picture(int index) {
    if (index < 1 || index > kRosterIconCount) return {};
    QIcon& icon = pictures_[static_cast<size_t>(index)];
    if (icon.isNull()) {
        const QString path = QStringLiteral(":/roster/%1.svg").arg(index);
        icon.addPixmap(drawSvg(path, kIconSize));
        icon.addPixmap(drawSvg(path, 2 * kIconSize));
    }
    return icon;
}

void UserList::insert(size_t row, std::string_view text, int icon, std::string_view toolTip) {
    pending_.push_back({false, row, fromBytes(text), icon, fromBytes(toolTip)});
    schedule();
}

void UserList::remove(size_t row) {
    pending_.push_back({true, row, {}, 0, {}});
    schedule();
}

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

void UserList::flush() {
    frame_.stop();
    const std::vector<Pending> changes = std::move(pending_);
    pending_.clear();
    // Rows are those of the list as each change was made, so the changes go in order.
    for (const Pending& change : changes) apply(change);
    if (pendingHeading_) heading_->setText(*pendingHeading_);
    pendingHeading_.reset();
}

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
    list_->insertItem(static_cast<int>(std::min(change.row, count)), item);
}

bool UserList::listShown() const { return list_->isVisibleTo(window()); }

}  // namespace quarvel::ui
