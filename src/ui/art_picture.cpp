#include "ui/art_picture.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures are compiled into the static ui library, whose loader the linker would otherwise drop.
static void loadArt() { Q_INIT_RESOURCE(art); }

namespace quarvel::ui {
namespace {

QSvgRenderer* rendererFor(const QString& resource, QObject* owner) {
    loadArt();
    return new QSvgRenderer(QStringLiteral(":/art/") + resource, owner);
}

}  // namespace

ArtPicture::ArtPicture(const QString& resource, QSize size, QWidget* parent)
    : QWidget(parent), renderer_(rendererFor(resource, this)), size_(size) {
    setFixedSize(size);
}

bool ArtPicture::loaded() const { return renderer_->isValid(); }

void ArtPicture::paintEvent(QPaintEvent*) {
    if (!renderer_->isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keep the drawing's proportions inside whatever rectangle the layout gave.
    QSizeF drawn = renderer_->defaultSize();
    drawn.scale(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
    renderer_->render(&painter, target);
}

}  // namespace quarvel::ui
