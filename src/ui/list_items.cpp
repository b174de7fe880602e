/*
 * Renders SVG files into multi-resolution icons and wraps tool tip text so it always shows
 * literally.
 */
#include "ui/list_items.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace quarvel::ui {

QIcon svgIcon(const QString& path, int size) {
    QSvgRenderer renderer(path);
    QIcon icon;
    if (!renderer.isValid()) return icon;
    // Each pass scales the whole drawing to fill a square pixmap; an unreadable file gives an
    // empty icon.
    for (const int scale : {1, 2, 3}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString plainToolTip(const QString& text) {
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace quarvel::ui
