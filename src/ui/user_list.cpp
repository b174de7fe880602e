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
    const int at = static_cast<int>(std::min<size_t>(row, static_cast<size_t>(list_->count())));
    auto* item = new QListWidgetItem(picture(icon), fromBytes(text));
    const QString tip = fromBytes(toolTip);
    item->setToolTip(plainToolTip(tip));
    item->setData(PlainToolTipRole, tip);
    item->setData(IconIndexRole, icon);
    list_->insertItem(at, item);
}

void UserList::remove(size_t row) {
    if (row >= static_cast<size_t>(list_->count())) return;
    delete list_->takeItem(static_cast<int>(row));
}

void UserList::clear() { list_->clear(); }

void UserList::setHeading(std::string_view text) { heading_->setText(fromBytes(text)); }

bool UserList::listShown() const { return list_->isVisibleTo(window()); }

}  // namespace quarvel::ui
